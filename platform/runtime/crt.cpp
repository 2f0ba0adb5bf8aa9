/*
 * Runs the text console on the machine's video, speaker and keyboard. The window is kept 0-based
 * in CrtState and the cursor in Video alone, so 1-based positions are converted on the way in and
 * out. Characters pass through WriteChar, which moves the cursor and scrolls by way of LineFeed.
 * Keys come through Intr, with the second half of a two-part key held in `pending_scan` between
 * calls.
 */
#include "platform/runtime/crt.h"

#include <algorithm>
#include <string>

#include "platform/charset/cp437.h"
#include "platform/runtime/dos.h"
#include "platform/runtime/pace.h"
#include "platform/runtime/session.h"

namespace pc89 {

namespace {

Machine& M() { return Current().machine; }
CrtState& C() { return Current().crt; }

// The window as the current mode can show it: graphics has 40 columns.
int RightEdge() { return std::min(C().win_right, M().video.text_cols() - 1); }

void ScrollWindowUp() {
  const CrtState& c = C();
  const uint8_t fill = M().video.graphics() ? 0 : c.text_attr;
  ScrollUp(M(), c.win_left, c.win_top, RightEdge(), c.win_bottom, 1, fill);
  Work(pace::kClearScreenUs);
}

// The column stays as it is; WriteLn sends 13 before 10 to return to the left edge.
void LineFeed() {
  Video& v = M().video;
  if (v.cursor_row() < C().win_bottom)
    v.SetCursor(v.cursor_col(), v.cursor_row() + 1);
  else
    ScrollWindowUp();
}

void Bell() {
  Machine& m = M();
  // A tone already sounding is taken up again after the bell. The clock is read anew after Work,
  // so the change falls at the bell's end.
  const ToneChange before = m.speaker.current();
  m.speaker.On(m.clock.Now(), pace::kBellHz);
  Work(pace::kBellUs);
  if (before.hz)
    m.speaker.On(m.clock.Now(), before.hz);
  else
    m.speaker.Off(m.clock.Now());
}

}  // namespace

void InitConsole() {
  Machine& m = M();
  CrtState& c = C();
  // The mode comes first, because the mode and the attribute recorded below are read from the
  // screen it leaves.
  if (m.video.graphics()) m.video.SetMode(CO80);
  c = CrtState{};
  c.last_mode = m.video.mode();
  c.text_attr = m.video.Attr(m.video.cursor_col(), m.video.cursor_row()) & 0x7F;
  c.norm_attr = c.text_attr;
}

void TextMode(int mode) {
  Touch();
  Machine& m = M();
  CrtState& c = C();
  // The mode asked for is still what LastMode reports: after TextMode(BW40) the screen has 80
  // columns and LastMode gives 0.
  if (mode != BW40 && mode != CO40 && mode != BW80 && mode != CO80 && mode != Mono) mode = CO80;
  // This adapter shows 80 columns; the 40-column and mono modes fall back to it.
  m.video.SetMode(CO80);
  c.win_left = 0;
  c.win_top = 0;
  c.win_right = kTextCols - 1;
  c.win_bottom = kTextRows - 1;
  c.text_attr = c.norm_attr;
  c.last_mode = mode;
  Work(pace::kClearScreenUs);
}

int LastMode() { return C().last_mode; }

void Window(int x1, int y1, int x2, int y2) {
  Touch();
  // A window that does not fit is ignored whole, and the cursor stays where it was.
  if (x1 < 1 || y1 < 1 || x2 > kTextCols || y2 > kTextRows || x1 > x2 || y1 > y2) return;
  CrtState& c = C();
  c.win_left = x1 - 1;
  c.win_top = y1 - 1;
  c.win_right = x2 - 1;
  c.win_bottom = y2 - 1;
  M().video.SetCursor(c.win_left, c.win_top);
}

void ClrScr() {
  Touch();
  const CrtState& c = C();
  const uint8_t fill = M().video.graphics() ? 0 : c.text_attr;
  // A count of 0 clears the whole window, where ScrollWindowUp passes 1 for a single row.
  ScrollUp(M(), c.win_left, c.win_top, RightEdge(), c.win_bottom, 0, fill);
  M().video.SetCursor(c.win_left, c.win_top);
  Work(pace::kClearScreenUs);
}

void ClrEol() {
  Touch();
  Video& v = M().video;
  const int right = RightEdge();
  // The cursor does not move, and one already past the right edge clears nothing.
  for (int col = v.cursor_col(); col <= right; ++col) {
    if (v.graphics())
      v.DrawGlyphCell(col, v.cursor_row(), ' ', 0);
    else
      v.PutCell(col, v.cursor_row(), ' ', C().text_attr);
  }
  Work(pace::kConsoleOpUs);
}

void GotoXY(int x, int y) {
  Touch();
  const CrtState& c = C();
  // In Window(10, 5, 20, 8), GotoXY(3, 2) gives column 9 + 3 - 1 = 11 and row 5, and WhereX turns
  // 11 back into 3.
  const int col = c.win_left + x - 1, row = c.win_top + y - 1;
  if (x < 1 || y < 1 || col > c.win_right || row > c.win_bottom) return;
  M().video.SetCursor(col, row);
  Work(pace::kConsoleOpUs);
}

int WhereX() { return M().video.cursor_col() - C().win_left + 1; }
int WhereY() { return M().video.cursor_row() - C().win_top + 1; }

void TextColor(int color) {
  Touch();
  uint8_t& a = C().text_attr;
  // Any bit above the low four asks for blinking, and a colour without one ends it. Yellow + Blink
  // is 8Eh, so attribute 17h becomes 9Eh.
  a = static_cast<uint8_t>((a & 0x70) | (color & 0x0F) | ((color & 0xF0) ? 0x80 : 0));
}

void TextBackground(int color) {
  Touch();
  uint8_t& a = C().text_attr;
  // Keeps the foreground and the blink; only three bits fit, so LightBlue (9) gives Blue (1).
  a = static_cast<uint8_t>((a & 0x8F) | ((color & 0x07) << 4));
}

uint8_t& TextAttr() { return C().text_attr; }

// Both go through the BIOS's keyboard service, as a program calling Intr does.
char ReadKey() {
  Touch();
  CrtState& c = C();
  if (c.pending_scan >= 0) {
    const char k = static_cast<char>(c.pending_scan);
    c.pending_scan = -1;
    return k;
  }
  Registers r;
  r.AH = 0x00;
  Intr(0x16, r);
  // A key without a character returns 0 now and its scan code on the next call, with no wait: F1
  // gives 0, then 59.
  if (r.AL == 0) c.pending_scan = r.AH;
  return static_cast<char>(r.AL);
}

bool KeyPressed() {
  CheckStop();  // a poll is no work of the program: no Touch
  // The held scan code counts as a key, or a program that polls first would miss it.
  if (C().pending_scan >= 0) return true;
  Registers r;
  r.AH = 0x01;
  Intr(0x16, r);
  return (r.Flags & kZeroFlag) == 0;
}

void Delay(unsigned ms) {
  Touch();
  // Widened before multiplying, so a long pause does not overflow.
  const int64_t deadline = M().clock.Now() + static_cast<int64_t>(ms) * 1000;
  do {
    // The host may return before the deadline, hence the loop; even Delay(0) goes to the host
    // once.
    WaitHost(deadline, WaitKind::kDelay);
  } while (M().clock.Now() < deadline);
}

void Sound(unsigned hz) {
  Touch();
  M().speaker.On(M().clock.Now(), hz);
}

void NoSound() {
  Touch();
  M().speaker.Off(M().clock.Now());
}

void WriteChar(uint8_t ch) {
  Touch();
  Video& v = M().video;
  const CrtState& c = C();
  switch (ch) {
    case 7:
      Bell();
      return;
    case 8:
      // Backspace stops at the window's left edge and erases nothing.
      if (v.cursor_col() > c.win_left) v.SetCursor(v.cursor_col() - 1, v.cursor_row());
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      v.SetCursor(c.win_left, v.cursor_row());
      return;
    default:
      break;
  }
  if (v.graphics()) {
    // Only the low two bits of the attribute choose the colour: 07h draws in 3.
    v.DrawGlyphCell(v.cursor_col(), v.cursor_row(), ch, c.text_attr & 3);
    Work(pace::kGraphicsCharUs);
  } else {
    v.PutCell(v.cursor_col(), v.cursor_row(), ch, c.text_attr);
    Work(pace::kTextCharUs);
  }
  // The wrap comes at once, not with the next character, so a character in the window's bottom
  // right corner scrolls it.
  if (v.cursor_col() < RightEdge()) {
    v.SetCursor(v.cursor_col() + 1, v.cursor_row());
  } else {
    v.SetCursor(c.win_left, v.cursor_row());
    LineFeed();
  }
}

void WriteText(std::string_view utf8) {
  for (char ch : Utf8ToCp437(utf8)) WriteChar(static_cast<uint8_t>(ch));
}

void WriteInt(int64_t n) { WriteText(std::to_string(n)); }

}  // namespace pc89

/*
 * Serves BIOS calls by working directly on the machine's video memory and key buffer.
 * BiosInterrupt picks a service by number and the service a function by AH; arguments come from
 * the registers and results go back there, while an unknown number or function gives false.
 * Scrolling clamps its window, moves rows, then blanks those uncovered. Int 10h calls bump the
 * activity count, by which the keyboard poll tells an idle loop from a working one.
 */
#include "platform/machine/bios.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace pc89 {

namespace {

// How long a poll loop that keeps finding nothing sleeps before looking again.
constexpr int64_t kIdlePollUs = 55'000;

// Corners are clamped to the screen; a window turned inside out does nothing.
bool ClampWindow(const Machine& m, int& left, int& top, int& right, int& bottom) {
  right = std::min(right, m.video.text_cols() - 1);
  bottom = std::min(bottom, kTextRows - 1);
  left = std::max(left, 0);
  top = std::max(top, 0);
  return left <= right && top <= bottom;
}

// Moves one text row of a window (text mode: cells; graphics: 8 pixel lines).
void CopyRow(Machine& m, int left, int right, int from, int to) {
  uint8_t* vram = m.memory.Vram();
  if (!m.video.graphics()) {
    std::memmove(vram + (to * kTextCols + left) * 2, vram + (from * kTextCols + left) * 2, (right - left + 1) * 2);
  } else {
    for (int line = 0; line < 8; ++line) {
      const int ys = from * 8 + line, yd = to * 8 + line;
      // A column is two bytes wide in graphics too, so left * 2 still holds; each pixel line is
      // located separately through GraphicsRowOffset.
      std::memmove(vram + GraphicsRowOffset(yd) + left * 2, vram + GraphicsRowOffset(ys) + left * 2,
                   (right - left + 1) * 2);
    }
  }
  m.memory.TouchVram();
}

void BlankRow(Machine& m, int left, int right, int row, uint8_t attr) {
  uint8_t* vram = m.memory.Vram();
  if (!m.video.graphics()) {
    for (int c = left; c <= right; ++c) {
      vram[(row * kTextCols + c) * 2] = ' ';
      vram[(row * kTextCols + c) * 2 + 1] = attr;
    }
  } else {
    for (int line = 0; line < 8; ++line) {
      const int y = row * 8 + line;
      // In graphics attr is stored as pixel data, the same byte repeated across the row.
      std::memset(vram + GraphicsRowOffset(y) + left * 2, attr, (right - left + 1) * 2);
    }
  }
  m.memory.TouchVram();
}

// Works on copies of the cursor position, so the cursor itself stays put. In 80 columns, a count
// of 4 from column 78 fills 78 and 79, then 0 and 1 of the next row; a count too large stops at
// the last row.
void WriteCharAttr(Machine& m, uint8_t ch, uint8_t attr, uint16_t count) {
  int col = m.video.cursor_col(), row = m.video.cursor_row();
  const int cols = m.video.text_cols();
  for (uint16_t i = 0; i < count && row < kTextRows; ++i) {
    if (m.video.graphics())
      m.video.DrawGlyphCell(col, row, ch, attr & 3);
    else
      m.video.PutCell(col, row, ch, attr);
    if (++col == cols) {
      col = 0;
      ++row;
    }
  }
}

bool VideoService(Machine& m, Registers& r) {
  switch (r.AH) {
    case 0x06:
      ScrollUp(m, r.CL, r.CH, r.DL, r.DH, r.AL, r.BH);
      return true;
    case 0x07:
      ScrollDown(m, r.CL, r.CH, r.DL, r.DH, r.AL, r.BH);
      return true;
    case 0x09:
      if (r.BH == 0) WriteCharAttr(m, r.AL, r.BL, r.CX);  // only page 0 is shown
      return true;
    default:
      return false;
  }
}

bool KeyboardService(Machine& m, Registers& r) {
  Key k;
  switch (r.AH) {
    case 0x00:
      m.AdmitInput(true);
      while (!m.keyboard.HasKey() && !m.interrupted()) m.Wait(kForever, WaitKind::kKey);
      // When an interruption ended the loop with no key waiting, Take gives an empty key and AX
      // becomes 0.
      k = m.keyboard.Take();
      r.AL = k.ch;
      r.AH = k.scan;
      return true;
    case 0x01:
      m.Poll(PollKind::kKeyboard);
      if (!m.keyboard.Peek(k)) {
        // A loop that does nothing but poll sleeps here instead of spinning.
        if (m.activity == m.last_empty_poll_activity && !m.interrupted()) {
          m.Wait(m.clock.Now() + kIdlePollUs, WaitKind::kPoll);
        }
        // The first empty poll only records the count; the next one sleeps if the count has not
        // changed since.
        m.last_empty_poll_activity = m.activity;
      }
      // Looked at again because a key may have come in during the wait. It stays in the buffer for
      // function 0 to take.
      if (m.keyboard.Peek(k)) {
        r.AL = k.ch;
        r.AH = k.scan;
        r.Flags &= static_cast<uint16_t>(~kZeroFlag);
      } else {
        r.Flags |= kZeroFlag;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

void ScrollUp(Machine& m, int left, int top, int right, int bottom, int lines, uint8_t attr) {
  if (!ClampWindow(m, left, top, right, bottom)) return;
  const int height = bottom - top + 1;
  // A full-height scroll leaves the copy loop nothing to do, so the whole window is blanked.
  if (lines == 0 || lines > height) lines = height;
  // Goes top down so that each row is read before it is overwritten. With top 2, bottom 10 and 3
  // lines, rows 5 to 10 move to 2 to 7, and 8 to 10 are blanked.
  for (int row = top; row + lines <= bottom; ++row) CopyRow(m, left, right, row + lines, row);
  for (int row = bottom - lines + 1; row <= bottom; ++row) BlankRow(m, left, right, row, attr);
}

void ScrollDown(Machine& m, int left, int top, int right, int bottom, int lines, uint8_t attr) {
  if (!ClampWindow(m, left, top, right, bottom)) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;
  // Goes bottom up, for the same reason: the rows now move towards the bottom.
  for (int row = bottom; row - lines >= top; --row) CopyRow(m, left, right, row - lines, row);
  for (int row = top; row < top + lines; ++row) BlankRow(m, left, right, row, attr);
}

bool BiosInterrupt(Machine& m, uint8_t number, Registers& r) {
  switch (number) {
    case 0x10:
      ++m.activity;
      return VideoService(m, r);
    case 0x16:
      return KeyboardService(m, r);
    default:
      return false;
  }
}

}  // namespace pc89

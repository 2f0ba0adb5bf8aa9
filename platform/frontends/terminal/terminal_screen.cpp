#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/frontends/terminal/terminal_screen.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/charset/quote.h"
#include "platform/frontends/frontend.h"

namespace pc89 {

namespace {

// A string capability of the terminal's description, or empty.
std::string Cap(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

constexpr TermCell kUnknown{0xFFFFFFFF, 0xFF, 0xFF};

}  // namespace

TerminalScreen::~TerminalScreen() { Close(); }

bool TerminalScreen::Open(std::string& error) {
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    error = NotHere("TERM is not set, so the terminal's type is unknown: set it (for example TERM=xterm-256color)");
    return false;
  }
  // newterm reads the description once and gives null for a type it does
  // not know (a setupterm first would read it twice).
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) {
    error = NotHere("the terminal type '" + QuoteForMessage(term) + "' is not known here: set TERM to one that is "
                    "(for example xterm-256color)");
    return false;
  }
  set_term(screen_);
  if (Cap("cup").empty() || tigetflag("hc") > 0) {
    error = NotHere("the terminal type '" + QuoteForMessage(term) + "' cannot place the cursor, so it cannot show "
                    "the PC's screen: run in a terminal that can (for example TERM=xterm-256color)");
    Close();
    return false;
  }
  // Keys are read and decoded by us; the library only draws.
  raw();
  noecho();
  nonl();
  set_escdelay(25);
  typeahead(-1);  // never hold output back because keys are waiting
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // Until its first endwin the library writes out after every cursor move,
  // several writes a frame; after one it writes once, at the end of each
  // refresh. Nothing has been drawn yet, so this costs a few bytes only.
  endwin();
  refresh();

  if (has_colors()) {
    start_color();
    use_default_colors();  // the margins and notices in the terminal's own colours
    colors_ = COLORS;
    max_pairs_ = COLOR_PAIRS;
  }
  // The keypad in its transmit mode (smkx), in which the key sequences of
  // the description hold: st, for one, sends others for Ins and Del
  // without it. Written by us: the library sends it only to read keys itself.
  WriteRaw(Cap("smkx"));
  cursor_style_ = Cap("Ss");
  curs_set(0);
  Invalidate();
  return true;
}

void TerminalScreen::SetUpColours(const TerminalReplies& replies) {
  ColourCaps caps;
  caps.colors = colors_;
  caps.redefinable = colors_ > 0 && can_change_color();
  caps.answers_palette = replies.TakesPalette();
  caps.direct = tigetflag("RGB") > 0 || colors_ >= 0x1000000;
  mode_ = ChooseColourMode(caps);
  bold_bright_ = mode_ == ColourMode::kAnsi8 || (mode_ == ColourMode::kRedefined && colors_ < 16);
  if (mode_ == ColourMode::kRedefined) {
    const std::string initc = Cap("initc");
    for (int i = 0; i < 16; ++i) {
      const Rgb c = kCgaPalette[static_cast<size_t>(i)];
      const int entry = RedefinedEntry(static_cast<uint8_t>(i), colors_);
      if (caps.answers_palette) {
        // Set past the library, which would otherwise reset the whole
        // palette at the end, the user's own colours too.
        palette_set_ += PaletteSet(entry, c.r, c.g, c.b);
        palette_restore_ += PaletteRestore(entry, replies);
      } else {
        init_extended_color(entry, CursesLevel(c.r), CursesLevel(c.g), CursesLevel(c.b));
        if (!initc.empty()) palette_set_ += tiparm(initc.c_str(), entry, CursesLevel(c.r), CursesLevel(c.g), CursesLevel(c.b));
      }
    }
    if (caps.answers_palette) WriteRaw(palette_set_);
    else palette_restore_ = Cap("oc");
  }
  modes_enter_ = ModesEnter(replies);
  modes_leave_ = ModesLeave(replies);
  WriteRaw(modes_enter_);
  const char* colorterm = std::getenv("COLORTERM");
  const bool truecolour = colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
  if (mode_ == ColourMode::kMono) style_ = SgrStyle::kNone;
  else if (truecolour || mode_ == ColourMode::kDirect) style_ = SgrStyle::kTrueColour;
  else if (colors_ >= 256) style_ = SgrStyle::k256;
  else if (colors_ >= 16) style_ = SgrStyle::k16;
  else style_ = SgrStyle::k8;

  // The cursor's shape: where the terminal told us its style, it takes
  // DECSCUSR and gets exactly that style back; else the description's reset.
  if (replies.cursor_style >= 0) {
    if (cursor_style_.empty()) cursor_style_ = "\x1b[%p1%d q";
    cursor_restore_ = CursorStyleRestore(replies.cursor_style);
  } else if (!cursor_style_.empty()) {
    const std::string reset = Cap("Se");
    cursor_restore_ = reset.empty() ? "\x1b[0 q" : reset;
  }
}

void TerminalScreen::Close() {
  if (!screen_) return;
  endwin();
  WriteRaw(Cap("rmkx") + GiveBack());
  delscreen(screen_);
  screen_ = nullptr;
}

std::string TerminalScreen::GiveBack() const { return cursor_restore_ + palette_restore_ + modes_leave_; }

int TerminalScreen::escape_delay_ms() const { return get_escdelay(); }

int TerminalScreen::cols() const { return screen_ ? COLS : 0; }
int TerminalScreen::rows() const { return screen_ ? LINES : 0; }

void TerminalScreen::Resize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resize_term(ws.ws_row, ws.ws_col);
  Invalidate();
}

void TerminalScreen::Invalidate() {
  std::fill(shown_.begin(), shown_.end(), kUnknown);
  compared_ = nullptr;
  cursor_known_ = false;
  if (screen_) clearok(curscr, TRUE);
}

int TerminalScreen::Pair(uint8_t fg, uint8_t bg) {
  if (mode_ == ColourMode::kMono) return 0;
  if (bold_bright_) fg &= 7, bg &= 7;
  const int key = fg * 16 + bg;
  if (pairs_[static_cast<size_t>(key)]) return pairs_[static_cast<size_t>(key)];
  const int n = pairs_made_ + 1;
  if (n >= max_pairs_) return 1;  // out of pairs: a wrong colour rather than none
  init_extended_pair(n, TerminalColour(mode_, fg, colors_), TerminalColour(mode_, bg, colors_));
  pairs_[static_cast<size_t>(key)] = static_cast<uint16_t>(n);
  pairs_made_ = n;
  return n;
}

bool TerminalScreen::Draw(const TermCell* cells, int cols, int rows, int col, int row, const CursorState& cursor,
                          const uint8_t* changed_rows) {
  if (cols != shown_cols_ || rows != shown_rows_ || col != shown_col_ || row != shown_row_) {
    shown_.assign(static_cast<size_t>(cols) * rows, kUnknown);
    shown_cols_ = cols;
    shown_rows_ = rows;
    shown_col_ = col;
    shown_row_ = row;
    compared_ = nullptr;
  }
  if (compared_ != cells) changed_rows = nullptr;
  bool wrote = false;
  const int max_r = std::min(rows, LINES - row), max_c = std::min(cols, COLS - col);
  for (int r = 0; r < max_r; ++r) {
    if (changed_rows && !changed_rows[r]) continue;
    for (int c = 0; c < max_c; ++c) {
      const size_t i = static_cast<size_t>(r) * cols + c;
      const TermCell& cell = cells[i];
      if (cell == shown_[i]) continue;
      attr_t attr = A_NORMAL;
      if (bold_bright_ && (cell.fg & 8)) attr |= A_BOLD;
      if (mode_ == ColourMode::kMono) {
        if (cell.fg & 8) attr |= A_BOLD;
        if (cell.bg != 0) attr |= A_REVERSE;
      }
      wchar_t text[2] = {static_cast<wchar_t>(cell.glyph ? cell.glyph : U' '), 0};
      cchar_t cc;
      const int pair = Pair(cell.fg, cell.bg);
      setcchar(&cc, text, attr, static_cast<short>(pair), nullptr);
      mvadd_wch(row + r, col + c, &cc);
      shown_[i] = cell;
      wrote = true;
    }
  }
  compared_ = cells;
  if (!wrote && cursor_known_ && cursor == cursor_) return false;
  SetCursor(cursor);
  refresh();
  // Only when the shape changes (the library's own putp would leave it in
  // stdio's buffer until the end).
  if (cursor.visible && !cursor_style_.empty() && (!cursor_known_ || cursor.block != cursor_.block || !cursor_.visible))
    WriteRaw(tiparm(cursor_style_.c_str(), cursor.block ? 1 : 3));  // blinking, as the PC's cursor
  cursor_ = cursor;
  cursor_known_ = true;
  return true;
}

void TerminalScreen::SetCursor(const CursorState& c) {
  const bool on = c.visible && c.row < LINES && c.col < COLS;
  if (on) move(c.row, c.col);
  if (!cursor_known_ || on != (cursor_.visible && cursor_.row < LINES && cursor_.col < COLS)) curs_set(on ? 1 : 0);
  leaveok(stdscr, on ? FALSE : TRUE);
}

void TerminalScreen::Blank() {
  attrset(A_NORMAL);
  erase();
  curs_set(0);  // a pixel image has no cursor; the next Draw shows it again
  leaveok(stdscr, TRUE);
  refresh();
  cursor_known_ = false;
  std::fill(shown_.begin(), shown_.end(), kUnknown);
  compared_ = nullptr;
}

void TerminalScreen::Message(int row, std::string_view text) {
  if (row >= LINES) return;
  // The PC's cursor stays where it is (a status line is written beside it).
  int y, x;
  getyx(stdscr, y, x);
  attrset(A_NORMAL);
  mvaddnstr(row, 0, std::string(text).c_str(), COLS);
  clrtoeol();
  move(y, x);
  refresh();
}

void TerminalScreen::WriteRaw(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = write(STDOUT_FILENO, p, n);
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

std::string TerminalScreen::LeaveSequence() const {
  return Cap("sgr0") + Cap("cnorm") + Cap("rmkx") + Cap("rmcup") + GiveBack();
}

std::string TerminalScreen::EnterSequence() const { return Cap("smcup") + Cap("smkx") + palette_set_ + modes_enter_; }

std::vector<std::pair<std::string, std::string>> TerminalScreen::KeySequences(const std::vector<std::string>& names) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& name : names) {
    const std::string s = Cap(name.c_str());
    if (s.size() > 1 && s[0] == '\x1b') out.emplace_back(s, name);
  }
  return out;
}

}  // namespace pc89

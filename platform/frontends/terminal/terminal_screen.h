// The terminal's screen through ncursesw: colours set up the best way the
// terminal allows, the emulated screen written cell by cell where it changed,
// the cursor, notices, and raw bytes (pixel images) written past the library.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontends/terminal/palette.h"
#include "platform/frontends/terminal/screen_cells.h"

struct screen;

namespace pc89 {

struct CursorState {
  bool visible = false;
  int col = 0, row = 0;
  bool block = false;  // a cursor of most of the cell's lines, else an underline
  bool operator==(const CursorState&) const = default;
};

class TerminalScreen {
 public:
  ~TerminalScreen();
  // Takes the terminal (alternate screen, raw keys); false with a message.
  bool Open(std::string& error);
  // Gives the terminal back; ends the library's hold on it.
  void Close();
  bool open() const { return screen_ != nullptr; }

  int cols() const;
  int rows() const;
  // Reads the terminal's size again after a resize; everything is redrawn.
  void Resize();
  // Forgets what is on the terminal, so that the next Draw writes it all.
  void Invalidate();

  // Writes the cells of a `cols` x `rows` picture at the top-left where they
  // differ from what the terminal shows, places the cursor and flushes.
  // Returns whether anything was written.
  bool Draw(const TermCell* cells, int cols, int rows, const CursorState& cursor);
  // Blanks the whole terminal (before a pixel image, or the small-terminal notice).
  void Blank();
  // A line of text at `row` (0-based), in the terminal's own colours.
  void Message(int row, std::string_view text);
  // Bytes straight to the terminal, after what the library has written.
  void WriteRaw(std::string_view bytes);

  ColourMode colour_mode() const { return mode_; }
  // How long a lone Esc waits for the rest of a sequence.
  int escape_delay_ms() const;
  SgrStyle scrollback_style() const { return style_; }
  // The bytes that undo our screen modes, and those that take them again.
  std::string LeaveSequence() const;
  std::string EnterSequence() const;
  // The key sequences of the terminal's description: (bytes, name) pairs.
  std::vector<std::pair<std::string, std::string>> KeySequences() const;

 private:
  int Pair(uint8_t fg, uint8_t bg);
  void SetCursor(const CursorState& c);

  struct screen* screen_ = nullptr;
  ColourMode mode_ = ColourMode::kMono;
  SgrStyle style_ = SgrStyle::kNone;
  int colors_ = 0;
  int max_pairs_ = 0;
  std::map<int, int> pairs_;  // fg * 16 + bg -> pair number
  std::vector<TermCell> shown_;
  int shown_cols_ = 0, shown_rows_ = 0;
  CursorState cursor_;
  bool cursor_known_ = false;
  std::string cursor_style_;  // DECSCUSR from the description, if it has one
};

}  // namespace pc89

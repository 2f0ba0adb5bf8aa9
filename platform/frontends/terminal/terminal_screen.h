// The terminal's screen through ncursesw: colours set up the best way the
// terminal allows, the emulated screen written cell by cell where it changed
// at any place on the terminal, the cursor, notices, and raw bytes (pixel
// images) written past the library. What a frame changes reaches the
// terminal in one write, and the user's cursor style and colours are given
// back as they were.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontends/terminal/palette.h"
#include "platform/frontends/terminal/screen_cells.h"
#include "platform/frontends/terminal/terminal_probe.h"

struct screen;

namespace pc89 {

struct CursorState {
  bool visible = false;
  int col = 0, row = 0;  // on the terminal
  bool block = false;    // a cursor of most of the cell's lines, else an underline
  bool operator==(const CursorState&) const = default;
};

class TerminalScreen {
 public:
  TerminalScreen() = default;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;
  ~TerminalScreen();

  // Takes the terminal (alternate screen, raw keys); false with a message
  // when TERM is unknown or names a terminal that cannot place the cursor.
  bool Open(std::string& error);
  // Sets up the colours once the terminal's answers are in: its palette is
  // set to the CGA's where it takes that, through terminfo or because it
  // answered a palette query; and what to give back at the end.
  void SetUpColours(const TerminalReplies& replies);
  // Gives the terminal back; ends the library's hold on it.
  void Close();
  bool open() const { return screen_ != nullptr; }

  int cols() const;
  int rows() const;
  // Reads the terminal's size again after a resize; everything is redrawn.
  void Resize();
  // Forgets what is on the terminal, so that the next Draw writes it all.
  void Invalidate();

  // Writes the cells of a `cols` x `rows` picture with its top-left at
  // terminal cell (`col`, `row`) where they differ from what the terminal
  // shows, places the cursor and writes it all out. Returns whether
  // anything was written. `changed_rows`, when given, says per row whether
  // any of its cells may differ from the same `cells` at the last Draw:
  // only those rows are looked at, once every cell has been since the
  // terminal was last forgotten.
  bool Draw(const TermCell* cells, int cols, int rows, int col, int row, const CursorState& cursor,
            const uint8_t* changed_rows = nullptr);
  // Blanks the whole terminal in its own colours (the margins, before a
  // pixel image, or the small-terminal notice).
  void Blank();
  // A line of text at `row` (0-based), in the terminal's own colours.
  void Message(int row, std::string_view text);
  // Bytes straight to the terminal, after what the library has written.
  void WriteRaw(std::string_view bytes);

  ColourMode colour_mode() const { return mode_; }
  // How long a lone Esc waits for the rest of a sequence.
  int escape_delay_ms() const;
  SgrStyle scrollback_style() const { return style_; }
  // The bytes that undo our screen modes and give back the user's cursor
  // and colours, and those that take the screen modes and colours again.
  std::string LeaveSequence() const;
  std::string EnterSequence() const;
  // The key sequences of the terminal's description that it has of
  // `names`: (bytes, name) pairs.
  std::vector<std::pair<std::string, std::string>> KeySequences(const std::vector<std::string>& names) const;

 private:
  int Pair(uint8_t fg, uint8_t bg);
  void SetCursor(const CursorState& c);
  std::string GiveBack() const;

  struct screen* screen_ = nullptr;
  ColourMode mode_ = ColourMode::kMono;
  SgrStyle style_ = SgrStyle::kNone;
  int colors_ = 0;
  int max_pairs_ = 0;
  bool bold_bright_ = false;  // bright foregrounds as bold: the description has 8 colours
  std::array<uint16_t, 256> pairs_{};  // fg * 16 + bg -> pair number, 0 for none yet
  int pairs_made_ = 0;
  std::vector<TermCell> shown_;
  const TermCell* compared_ = nullptr;  // the cells the last Draw looked at whole, since forgotten
  int shown_cols_ = 0, shown_rows_ = 0, shown_col_ = -1, shown_row_ = -1;
  CursorState cursor_;
  bool cursor_known_ = false;
  std::string cursor_style_;    // DECSCUSR with %d for its parameter, if the terminal takes it
  std::string cursor_restore_;  // what gives the user's cursor style back
  std::string palette_set_;     // what sets the CGA's colours (again, after a stop)
  std::string palette_restore_; // what gives the user's colours back
  std::string modes_enter_, modes_leave_;  // the terminal modes we change (meta sends Esc)
};

}  // namespace pc89

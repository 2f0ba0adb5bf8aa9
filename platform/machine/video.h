// The CGA adapter: text mode 3 (80x25, character/attribute pairs at B800:0000)
// and mode 4 (320x200 in four colours, 2-bit pixels, even rows at B800:0000,
// odd rows at B800:2000, 80 bytes a row), the colour-select register, blink
// and the cursor. Its state is mirrored into the BIOS data area.
#pragma once
#include <array>
#include <cstdint>

namespace pc89 {

class Memory;

inline constexpr int kTextCols = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphWidth = 320;
inline constexpr int kGraphHeight = 200;
// Text on the graphics screen: 40 cells of 8x8 pixels across, 25 down.
inline constexpr int kGraphCols = kGraphWidth / 8;
// Mode 4 in video memory: 80 bytes a pixel row, four pixels a byte; even
// rows from B800:0000, odd rows from B800:2000.
inline constexpr int kGraphRowBytes = kGraphWidth / 4;
constexpr uint32_t GraphicsRowOffset(int y) {
  return static_cast<uint32_t>((y & 1) * 0x2000 + (y >> 1) * kGraphRowBytes);
}

// The blinks count frames of the CGA's 60 Hz display: the cursor is shown
// and hidden every 8 frames, blinking characters every 16. Both periods are
// counted from the start of the display.
inline constexpr int64_t kCursorBlinkUs = 8'000'000 / 60;
inline constexpr int64_t kCharBlinkUs = 16'000'000 / 60;

// Whether a text screen in `vram` (80x25 character/attribute pairs) has a
// blinking character: blink enabled and an attribute with its top bit set.
bool TextBlinks(const uint8_t* vram, bool blink_enabled);

struct Rgb {
  uint8_t r, g, b;
};
// The standard CGA RGBI palette.
extern const std::array<Rgb, 16> kCgaPalette;

// Where a front-end draws the turtle marker over the frame. Never in VRAM.
struct TurtleMarker {
  bool visible = false;
  double x = 0, y = 0;  // screen pixel, fractional
  int heading = 0;      // degrees, 0 up, clockwise
  bool operator==(const TurtleMarker&) const = default;
};

// What a front-end shows besides video memory: the registers, the cursor
// and the marker, as one value a picture can be taken with.
struct VideoState {
  int mode = 3;
  uint8_t color_select = 0;
  int cursor_col = 0, cursor_row = 0;
  uint8_t cursor_start = 6, cursor_end = 7;
  TurtleMarker marker;
  bool operator==(const VideoState&) const = default;
};

class Video {
 public:
  explicit Video(Memory& memory);

  int mode() const { return mode_; }
  bool graphics() const { return mode_ == 4 || mode_ == 5; }
  // Columns of text in this mode: 80, or the 40 cells of the graphics screen.
  int text_cols() const { return graphics() ? kGraphCols : kTextCols; }
  // Sets a mode and clears the screen, as int 10h function 0 does.
  void SetMode(int mode);

  // Colour-select register (port 3D9): bits 0-3 background (graphics) or
  // border (text), bit 4 intensity, bit 5 palette.
  uint8_t color_select() const { return color_select_; }
  void SetColorSelect(uint8_t v);
  // The characters' bit 7 blinks (the mode-select register's blink bit,
  // which the BIOS sets and these programs never clear).
  static constexpr bool blink_enabled() { return true; }

  // Cursor, 0-based column and row.
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  void SetCursor(int col, int row);
  // Scan lines of the cursor (start, end); start with bit 5 set hides it.
  uint8_t cursor_start() const { return cursor_start_; }
  uint8_t cursor_end() const { return cursor_end_; }
  void SetCursorShape(uint8_t start, uint8_t end);
  // Whether the cursor shows: only in text mode, where its start line does
  // not switch it off, and on the screen.
  bool cursor_visible() const;
  // Whether any character of the screen blinks (text mode only).
  bool any_blinking() const;

  // Text mode cells.
  uint8_t Char(int col, int row) const;
  uint8_t Attr(int col, int row) const;
  void PutCell(int col, int row, uint8_t ch, uint8_t attr);

  // Mode 4 pixels; outside the screen reads 0 and writes nothing.
  uint8_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint8_t color);
  // The four colours of mode 4 as CGA palette indices.
  std::array<uint8_t, 4> GraphicsColors() const;
  // One 8x8 character cell of the graphics screen (column 0-39, row 0-24):
  // the glyph in `color`, every other pixel in colour 0.
  void DrawGlyphCell(int col, int row, uint8_t ch, uint8_t color);

  TurtleMarker& marker() { return marker_; }
  const TurtleMarker& marker() const { return marker_; }
  // Moves, shows or hides the marker; front-ends see the change.
  void SetMarker(const TurtleMarker& m);
  // Bumped whenever something a front-end shows changes outside VRAM.
  uint64_t generation() const { return generation_; }

  VideoState state() const;
  // Takes on a state taken from another machine's adapter (a picture shown
  // later); video memory is the caller's to copy.
  void SetState(const VideoState& s);

 private:
  void SyncBda();

  Memory& memory_;
  int mode_ = 3;
  uint8_t color_select_ = 0;
  int cursor_col_ = 0, cursor_row_ = 0;
  uint8_t cursor_start_ = 6, cursor_end_ = 7;
  TurtleMarker marker_;
  uint64_t generation_ = 0;
};

}  // namespace pc89

// The CGA's picture, from the machine's state: the native raster (640x200
// for 80x25 text with the 8x8 font, 320x200 for graphics) as CGA palette
// indices, with blink, the cursor and the turtle marker; and the screen as
// text, for the headless outputs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc89 {

class Machine;
struct TurtleMarker;

// A rectangle of pixels: of the raster, or of a window.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // CGA palette index 0-15, row by row
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct RasterPhase {
  bool blink_on = true;   // blinking characters shown (the CGA's 2 Hz blink)
  bool cursor_on = true;  // the cursor shown (its 4 Hz blink)
};

void RenderFrame(const Machine& m, Frame& out, RasterPhase phase = {});
// Draws again only `area` of a frame rendered before in the same mode (a
// frame of another size is rendered whole). Text is drawn in whole cells.
void RenderArea(const Machine& m, Frame& out, const Rect& area, RasterPhase phase = {});
// The pixels the marker may cover, whole or in part off the screen.
Rect TurtleMarkerBounds(const TurtleMarker& marker);

// The screen as UTF-8 text: 25 lines of 80 characters in text mode; in
// graphics mode 25 lines of 40, each cell that is exactly one glyph in one
// colour on colour 0 read as that character, "?" where none matches.
std::string ScreenText(const Machine& m);
// The attribute of each cell in hex, 25 lines of 160 digits (text mode; a
// graphics screen gives the colour of each cell's glyph, 0 for none).
std::string ScreenAttrs(const Machine& m);
// The text cursor as one line: its column and row from 1 (on the grid of 80
// columns, or of 40 in graphics mode), "shown" or "hidden", and its start
// and end scan lines, as "80 25 shown 6 7".
std::string ScreenCursor(const Machine& m);
// The character of one graphics cell (CP437), or -1 when no glyph matches.
int RecognizeCell(const Machine& m, int col, int row, uint8_t* color = nullptr);

}  // namespace pc89

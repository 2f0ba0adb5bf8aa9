// Where the PC's screen goes in a terminal of any size: centred, the
// graphics screen's cells at the largest whole scale that fits, and the
// notice for a terminal too small, wrapped to its width.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc89 {

// A rectangle of cells: its top-left cell (0-based) and its size.
struct CellBox {
  int col = 0, row = 0, cols = 0, rows = 0;
  bool operator==(const CellBox&) const = default;
};

// `cols` x `rows` cells in the middle of a `term_cols` x `term_rows`
// terminal (a half cell left over goes right and down).
CellBox Centre(int term_cols, int term_rows, int cols, int rows);

// The graphics screen as cells: 80s x 25s cells at the largest whole scale
// s that fits, up to the most worth drawing (at 4 a pixel is two quadrants
// across and one down); 0 when not even 80x25 fits.
inline constexpr int kMaxGraphicsScale = 4;
int GraphicsScale(int term_cols, int term_rows);

// The size of a pixel picture of the PC's screen in a `width` x `height`
// pixel area: 320x240 (4:3) times the largest whole factor that fits, so
// every PC pixel is as wide as every other; where not even 320x240 fits,
// the largest 4:3 that does.
void PixelPictureSize(int width, int height, int& w, int& h);

// `text` in lines of at most `width` characters, broken between words (a
// word longer than a line is broken where the line ends).
std::vector<std::string> WrapWords(std::string_view text, int width);

}  // namespace pc89

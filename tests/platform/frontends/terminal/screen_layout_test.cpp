/*
 * Checks the arithmetic that scales and centres a screen on a terminal of another size, and the
 * wrapping of text to a width.
 */
#include "platform/frontends/terminal/screen_layout.h"

#include <gtest/gtest.h>

namespace pc89 {
namespace {

// The smaller of cols / 80 and rows / 25 decides, up to 4: 400x200 would allow 5 across but gets
// 4. Odd margins round down, as (60 - 25) / 2 = 17.
TEST(ScreenLayout, CentresAndScalesByWholeFactors) {
  const struct {
    int cols, rows;
    int scale;
    CellBox text;
  } cases[] = {
      {80, 25, 1, {0, 0, 80, 25}},      {200, 60, 2, {60, 17, 80, 25}}, {81, 26, 1, {0, 0, 80, 25}},
      {159, 80, 1, {39, 27, 80, 25}},   {240, 75, 3, {80, 25, 80, 25}}, {400, 200, 4, {160, 87, 80, 25}},
      {79, 25, 0, {0, 0, 80, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    EXPECT_EQ(GraphicsScale(c.cols, c.rows), c.scale);
    EXPECT_EQ(Centre(c.cols, c.rows, 80, 25), c.text);
  }
  EXPECT_EQ(Centre(200, 60, 160, 50), (CellBox{20, 5, 160, 50}));
}

// Spaces at a break are dropped, and a word wider than the line is cut into pieces of the full
// width.
TEST(ScreenLayout, WrapsOnWordBoundaries) {
  const struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"needs a terminal of 80x25; this one is 60x20.", 20, {"needs a terminal of", "80x25; this one is", "60x20."}},
      {"one  two", 3, {"one", "two"}},
      {"abcdefgh ij", 3, {"abc", "def", "gh", "ij"}},
      {"short", 80, {"short"}},
      {"", 10, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapWords(c.text, c.width), c.lines) << c.text;
}

}  // namespace
}  // namespace pc89

/*
 * Tables of cases for fitting the screen into a terminal: the whole factor by which the picture
 * grows, in cells or in pixels, where a box of cells is centred, and how a message is broken into
 * lines. The functions under test work on plain numbers and text, so no terminal is needed.
 */
#include "platform/frontends/terminal/screen_layout.h"

#include <gtest/gtest.h>

namespace pc89 {
namespace {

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
    // Spare cells are halved downwards: 200x60 leaves 120 columns and 35 rows, so the box starts
    // at 60, 17. With 79 columns the start stays at 0 instead of going negative, and the box keeps
    // its full 80.
    EXPECT_EQ(Centre(c.cols, c.rows, 80, 25), c.text);
  }
  EXPECT_EQ(Centre(200, 60, 160, 50), (CellBox{20, 5, 160, 50}));
}

TEST(ScreenLayout, SizesPixelPicturesByWholeFactors) {
  const struct {
    int area_w, area_h, w, h;
  } cases[] = {
      {640, 384, 320, 240},     // 80x25 cells of 8x16, less a row
      {1000, 1000, 960, 720},   // xterm's sixel limit
      {1920, 1184, 1280, 960},  // a maximised window: the height decides
      {3840, 2368, 2880, 2160},
      {1599, 1200, 1280, 960},  // a pixel short of 5
      {300, 200, 266, 199},     // smaller than the PC's own: the largest 4:3
      {0, 0, 1, 1},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    // The tighter side decides: 1599 / 320 gives 4 although 1200 / 240 gives 5, hence 1280x960.
    // Below 320x240 no whole factor fits: for 300x200 the height allows a width of 200 * 4 / 3 =
    // 266, and 266 * 3 / 4 gives 199 rows.
    PixelPictureSize(c.area_w, c.area_h, w, h);
    EXPECT_EQ(w, c.w) << c.area_w << "x" << c.area_h;
    EXPECT_EQ(h, c.h) << c.area_w << "x" << c.area_h;
  }
}

TEST(ScreenLayout, WrapsOnWordBoundaries) {
  const struct {
    const char* text;
    int width;
    // Spaces at a break are dropped, even two of them, a word longer than the width is cut, and
    // empty text gives no line at all.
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

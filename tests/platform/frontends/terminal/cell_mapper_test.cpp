#include "platform/frontends/terminal/cell_mapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace pc89 {
namespace {

Frame Blank(uint8_t colour) {
  Frame f;
  f.width = 320;
  f.height = 200;
  f.pixels.assign(320 * 200, colour);
  return f;
}

// Which sub-cell a pixel falls in, at 80x25: 4x8 pixels a cell, two
// sub-cells across, and the sub-cell rows sharing the 200 rows out evenly.
bool Lit(const std::vector<TermCell>& cells, BlockShape shape, int x, int y) {
  const TermCell& c = cells[static_cast<size_t>(y / 8) * 80 + x / 4];
  const int sub_rows = shape == BlockShape::kQuadrants ? 2 : 3;
  const int sub_row = ((y + 1) * 25 * sub_rows - 1) / 200 - y / 8 * sub_rows;
  const unsigned bit = 1u << (sub_row * 2 + (x % 4) / 2);
  for (unsigned bits = 0; bits < (shape == BlockShape::kQuadrants ? 16u : 64u); ++bits)
    if (BlockGlyph(shape, bits) == c.glyph) return (bits & bit) != 0;
  ADD_FAILURE() << "not a block glyph";
  return false;
}

TEST(CellMapper, EveryOnePixelLineSurvivesAt80x25) {
  for (const BlockShape shape : {BlockShape::kQuadrants, BlockShape::kSextants}) {
    std::vector<TermCell> cells;
    for (int y = 0; y < 200; ++y) {
      Frame f = Blank(0);
      for (int x = 0; x < 320; ++x) f.pixels[static_cast<size_t>(y) * 320 + x] = 2;
      MapFrameToCells(f, 0, 80, 25, shape, cells);
      for (int x = 0; x < 320; x += 3) ASSERT_TRUE(Lit(cells, shape, x, y)) << "row " << y;
      // Nothing lit away from the line.
      ASSERT_EQ(cells[static_cast<size_t>((y / 8 + 12) % 25) * 80].glyph, U' ');
    }
    for (int x = 0; x < 320; ++x) {
      Frame f = Blank(0);
      for (int y = 0; y < 200; ++y) f.pixels[static_cast<size_t>(y) * 320 + x] = 3;
      MapFrameToCells(f, 0, 80, 25, shape, cells);
      for (int y = 0; y < 200; y += 3) ASSERT_TRUE(Lit(cells, shape, x, y)) << "column " << x;
    }
  }
}

TEST(CellMapper, ALonePixelLightsItsSubCellInItsOwnColour) {
  Frame f = Blank(1);  // a blue background
  f.pixels[static_cast<size_t>(13) * 320 + 6] = 4;
  std::vector<TermCell> cells;
  MapFrameToCells(f, 1, 80, 25, BlockShape::kQuadrants, cells);
  const TermCell& c = cells[1 * 80 + 1];  // x 4-7, y 8-15
  EXPECT_EQ(c.glyph, U'\u2597');          // lower right
  EXPECT_EQ(c.fg, 4);
  EXPECT_EQ(c.bg, 1);
  EXPECT_EQ(cells[0], (TermCell{U' ', 1, 1}));
}

TEST(CellMapper, UsesOnlyTheFramesColours) {
  Frame f = Blank(0);
  for (int i = 0; i < 320 * 200; i += 7) f.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 3 == 0 ? 2 : 6);
  std::vector<TermCell> cells;
  MapFrameToCells(f, 0, 80, 25, BlockShape::kQuadrants, cells);
  std::set<int> seen;
  for (const TermCell& c : cells) seen.insert(c.fg), seen.insert(c.bg);
  for (const int colour : seen) EXPECT_TRUE(colour == 0 || colour == 2 || colour == 6) << colour;
}

TEST(CellMapper, SextantGlyphsSkipThePatternsOlderBlocksHave) {
  EXPECT_EQ(BlockGlyph(BlockShape::kSextants, 1), U'\U0001FB00');
  EXPECT_EQ(BlockGlyph(BlockShape::kSextants, 20), U'\U0001FB13');
  EXPECT_EQ(BlockGlyph(BlockShape::kSextants, 21), U'\u258C');
  EXPECT_EQ(BlockGlyph(BlockShape::kSextants, 22), U'\U0001FB14');
  EXPECT_EQ(BlockGlyph(BlockShape::kSextants, 62), U'\U0001FB3B');
  EXPECT_EQ(BlockGlyph(BlockShape::kSextants, 63), U'\u2588');
  EXPECT_EQ(BlockGlyph(BlockShape::kQuadrants, 15), U'\u2588');
}

}  // namespace
}  // namespace pc89

namespace pc89 {
namespace {

// A square's outline and a one-pixel diagonal, at every scale the terminal
// may use: every lit pixel's cell shows something, nothing shows elsewhere,
// and the corners come out as the blocks they should.
TEST(CellMapper, EveryLineSurvivesAtEveryScale) {
  Frame f = Blank(0);
  auto set = [&](int x, int y) { f.pixels[static_cast<size_t>(y) * 320 + x] = 2; };
  for (int i = 100; i <= 200; ++i) set(i, 50), set(i, 150), set(100, i - 50), set(200, i - 50);
  for (int i = 0; i < 200; ++i) set(i + 20, i);
  const struct {
    int scale, col, row;
    char32_t glyph;
  } corners[] = {
      {1, 25, 6, U'\u259B'},   // x 100-103, y 48-55: the top edge and the left edge below it
      {2, 50, 12, U'\u2584'},  // x 100-101, y 48-51: the top edge in the cell's lower half
      {2, 50, 13, U'\u258C'},  // x 100-101, y 52-55: the left edge
      {3, 75, 18, U' '},       // x 100, y 48-49: above the square
      {3, 75, 19, U'\u2588'},  // x 100, y 50-52: the corner and the left edge, a pixel filling the cell
      {4, 100, 25, U'\u2588'}, // x 100, y 50-51: the corner pixel, and the left edge under it
      {4, 101, 25, U'\u2580'}, // x 101, y 50-51: the top edge only
  };
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const int cols = 80 * scale, rows = 25 * scale;
    std::vector<TermCell> cells;
    MapFrameToCells(f, 0, cols, rows, BlockShape::kQuadrants, cells);
    // Each cell's pixels, as the floor of its share.
    auto cell_of = [](int p, int count, int size) {
      int c = 0;
      while (c + 1 < count && (c + 1) * size / count <= p) ++c;
      return c;
    };
    // Must show something: the cells of lit pixels. May: those a pixel away
    // (a sub-cell may straddle two cells' pixels when growing).
    std::vector<bool> must(cells.size(), false), may(cells.size(), false);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        if (f.at(x, y) == 0) continue;
        must[static_cast<size_t>(cell_of(y, rows, 200)) * cols + cell_of(x, cols, 320)] = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < 320 && y + dy >= 0 && y + dy < 200)
              may[static_cast<size_t>(cell_of(y + dy, rows, 200)) * cols + cell_of(x + dx, cols, 320)] = true;
      }
    for (size_t i = 0; i < cells.size(); ++i) {
      const bool shown = cells[i].glyph != U' ';
      ASSERT_TRUE(shown || !must[i]) << "lost at cell " << i % cols << "," << i / cols;
      ASSERT_TRUE(!shown || may[i]) << "stray at cell " << i % cols << "," << i / cols;
    }
    for (const auto& c : corners) {
      if (c.scale != scale) continue;
      EXPECT_EQ(cells[static_cast<size_t>(c.row) * cols + c.col].glyph, c.glyph) << c.col;
    }
  }
}

}  // namespace
}  // namespace pc89

namespace pc89 {
namespace {

// A speckled frame of several colours, at sizes whose sub-cells are whole
// pixels and at one whose are not, against the rule written out pixel by
// pixel: a sub-cell is lit by any pixel not the background, and the cell
// takes its most frequent such colour (the lowest of equals).
TEST(CellMapper, EverySizeFollowsThePixelRule) {
  std::mt19937 rng(7);
  Frame f = Blank(1);
  for (auto& p : f.pixels) p = static_cast<uint8_t>(rng() % 8 < 5 ? 1 : rng() % 4 + 2);
  const auto span = [](int q, int count, int size, int& first, int& last) {
    first = q * size / count;
    last = std::max(first + 1, (q + 1) * size / count);
  };
  for (const BlockShape shape : {BlockShape::kQuadrants, BlockShape::kSextants})
    for (const auto& [cols, rows] : {std::pair{80, 25}, {160, 50}, {40, 20}, {100, 30}}) {
      SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
      const int sub_rows = shape == BlockShape::kQuadrants ? 2 : 3;
      std::vector<TermCell> cells;
      MapFrameToCells(f, 1, cols, rows, shape, cells);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          int count[16] = {};
          unsigned bits = 0;
          for (int sy = 0; sy < sub_rows; ++sy)
            for (int sx = 0; sx < 2; ++sx) {
              int x0, x1, y0, y1;
              span(c * 2 + sx, cols * 2, 320, x0, x1);
              span(r * sub_rows + sy, rows * sub_rows, 200, y0, y1);
              for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                  if (f.at(x, y) != 1) ++count[f.at(x, y)], bits |= 1u << (sy * 2 + sx);
            }
          const int fg = static_cast<int>(std::max_element(count, count + 16) - count);
          const TermCell want = bits ? TermCell{BlockGlyph(shape, bits), static_cast<uint8_t>(fg), 1}
                                     : TermCell{U' ', 1, 1};
          ASSERT_EQ(cells[static_cast<size_t>(r) * cols + c], want) << c << "," << r;
        }
    }
}

}  // namespace
}  // namespace pc89

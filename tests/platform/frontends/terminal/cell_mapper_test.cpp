#include "platform/frontends/terminal/cell_mapper.h"

#include <gtest/gtest.h>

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

// Which sub-cell a pixel falls in, at 80x25 quadrants: 4x8 pixels a cell.
bool Lit(const std::vector<TermCell>& cells, BlockShape shape, int x, int y) {
  const TermCell& c = cells[static_cast<size_t>(y / 8) * 80 + x / 4];
  const int sub_rows = shape == BlockShape::kQuadrants ? 2 : 3;
  const unsigned bit = 1u << ((y % 8) * sub_rows / 8 * 2 + (x % 4) / 2);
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

// What changed in the picture. The dirty region (the window's): which rectangles of the raster a change sends,
// and, over a long random walk of changes, that the raster it keeps up to
// date is always the one a full redraw gives, every changed pixel inside a
// rectangle sent.
#include "platform/render/changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/machine/machine.h"

namespace pc89 {
namespace {

// One row of the table: `before` sets the machine up ahead of the first drawing, `change` may
// alter the machine or the blink and cursor phase, and `sent` lists the rectangles the next update
// must return, in that order.
struct Case {
  const char* what;
  std::function<void(Machine&)> before;           // the screen first drawn
  std::function<void(Machine&, RasterPhase&)> change;
  std::vector<Rect> sent;
};

// Rectangles are compared as text, so their order counts and a failure prints both lists: {80, 40,
// 8, 8} becomes "{80,40 8x8} ", and an empty list an empty string.
std::string Describe(const std::vector<Rect>& rects) {
  std::string s;
  for (const Rect& r : rects)
    s += "{" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h) + "} ";
  return s;
}

// Used as a `before`, so that the switch to graphics is already drawn and does not itself count as
// the change.
void Graphics(Machine& m) { m.video.SetMode(4); }

TEST(DirtyRegion, SendsWhatChanged) {
  const auto none = [](Machine&) {};
  // Rectangles are in raster pixels. A text cell is 8 by 8, so column 10, row 5 is at 80,40; in
  // graphics the smallest piece is one byte, 4 pixels wide and 1 high, so pixel 101 is sent from x
  // 100.
  const Case cases[] = {
      {"nothing", none, [](Machine&, RasterPhase&) {}, {}},
      {"one cell", none, [](Machine& m, RasterPhase&) { m.video.PutCell(10, 5, 'A', 0x1E); }, {{80, 40, 8, 8}}},
      {"a cell rewritten as it was", none, [](Machine& m, RasterPhase&) { m.video.PutCell(10, 5, ' ', 0x07); }, {}},
      {"two cells one apart: one run", none,
       [](Machine& m, RasterPhase&) {
         // The unchanged column 11 is sent along with its neighbours: columns 10 to 12 make one
         // rectangle 24 wide.
         m.video.PutCell(10, 5, 'A', 0x1E);
         m.video.PutCell(12, 5, 'B', 0x1E);
       },
       {{80, 40, 24, 8}}},
      {"two cells far apart: two", none,
       [](Machine& m, RasterPhase&) {
         // Here 29 unchanged columns lie between the two, too many to join over.
         m.video.PutCell(10, 5, 'A', 0x1E);
         m.video.PutCell(40, 5, 'B', 0x1E);
       },
       {{80, 40, 8, 8}, {320, 40, 8, 8}}},
      {"a column of cells", none,
       [](Machine& m, RasterPhase&) {
         // Rows 3 to 6 join downwards: y is 3 * 8 = 24 and the height 4 * 8 = 32.
         for (int row = 3; row < 7; ++row) m.video.PutCell(30, row, 'X', 0x4F);
       },
       {{240, 24, 8, 32}}},
      {"the cursor moves", none, [](Machine& m, RasterPhase&) { m.video.SetCursor(5, 2); },
       {{0, 0, 8, 8}, {40, 16, 8, 8}}},
      {"the cursor blinks off", none, [](Machine&, RasterPhase& p) { p.cursor_on = false; }, {{0, 0, 8, 8}}},
      {"the cursor is hidden", none, [](Machine& m, RasterPhase&) { m.video.SetCursorShape(0x20, 0); }, {{0, 0, 8, 8}}},
      {"the cursor leaves the screen", none, [](Machine& m, RasterPhase&) { m.video.SetCursor(0, 25); }, {{0, 0, 8, 8}}},
      {"blinking cells blink",
       [](Machine& m) {
         // Bit 7 of the attribute makes a cell blink. The two neighbours share one rectangle, the
         // third cell gets its own, and no other cell is sent.
         m.video.PutCell(3, 1, 'x', 0x8F);
         m.video.PutCell(4, 1, 'y', 0x8F);
         m.video.PutCell(70, 20, 'z', 0x8F);
       },
       [](Machine&, RasterPhase& p) { p.blink_on = false; }, {{24, 8, 16, 8}, {560, 160, 8, 8}}},
      {"a new colour: everything", none, [](Machine& m, RasterPhase&) { m.video.SetColorSelect(0x01); },
       {{0, 0, 640, 200}}},
      {"graphics: a new mode is everything", none, [](Machine& m, RasterPhase&) { m.video.SetMode(4); },
       {{0, 0, 320, 200}}},
      {"graphics: one pixel, its byte", Graphics, [](Machine& m, RasterPhase&) { m.video.SetPixel(101, 50, 3); },
       {{100, 50, 4, 1}}},
      {"graphics: a short slope is one rectangle", Graphics,
       [](Machine& m, RasterPhase&) {
         // The four pixels lie in the same byte column, x 100 to 103, on rows 50 to 53, hence one
         // 4 by 4 rectangle.
         for (int i = 0; i < 4; ++i) m.video.SetPixel(100 + i, 50 + i, 2);
       },
       {{100, 50, 4, 4}}},
      {"graphics: the marker shows", Graphics,
       [](Machine& m, RasterPhase&) { m.video.SetMarker(TurtleMarker{true, 100, 100, 0}); }, {{96, 93, 12, 13}}},
      {"graphics: the marker moves",
       [](Machine& m) {
         // The marker has to be in the first drawing: moving it then sends both the place it left
         // and the place it now covers.
         Graphics(m);
         m.video.SetMarker(TurtleMarker{true, 100, 100, 0});
       },
       [](Machine& m, RasterPhase&) { m.video.SetMarker(TurtleMarker{true, 140, 100, 0}); },
       {{96, 93, 12, 13}, {136, 93, 12, 13}}},
      {"graphics: the marker off the screen", Graphics,
       [](Machine& m, RasterPhase&) { m.video.SetMarker(TurtleMarker{true, -50, 1e9, 90}); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    c.before(m);
    DirtyRegion dirty;
    Frame raster;
    RasterPhase phase;
    // The first update draws the whole starting screen; its result is dropped, so that the next
    // one reports `change` alone.
    dirty.Update(m, phase, raster);
    c.change(m, phase);
    EXPECT_EQ(Describe(dirty.Update(m, phase, raster)), Describe(c.sent));
  }
}

// A line across the screen is sent as rectangles along it, not as the
// rectangle around it.
TEST(DirtyRegion, ADiagonalIsSentAlongItself) {
  Machine m;
  m.video.SetMode(4);
  DirtyRegion dirty;
  Frame raster;
  dirty.Update(m, {}, raster);
  for (int i = 0; i < 160; ++i) m.video.SetPixel(i, i, 1);
  // Areas are summed rectangle by rectangle, so an overlap counts twice. The least possible is 160
  // * 4 = 640 pixels, and the limit allows three times that.
  int area = 0;
  for (const Rect& r : dirty.Update(m, {}, raster)) area += r.w * r.h;
  // 160 rows of one byte, 4 pixels, each; the rectangle around: 25,600.
  EXPECT_LE(area, 160 * 4 * 3);
}

// Random changes of every kind; after each, the raster kept by the tracker
// is the full redraw's, and every pixel that changed is in a rectangle sent.
TEST(DirtyRegion, RandomWalkMatchesAFullRedraw) {
  // The fixed seed lets the same build repeat a failing walk, with the step number in the message
  // to find it by.
  std::mt19937 rng(89);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Machine m;
  DirtyRegion dirty;
  Frame kept, before, full;
  RasterPhase phase;
  dirty.Update(m, phase, kept);
  RenderFrame(m, before, phase);
  for (int step = 0; step < 4000; ++step) {
    // One to six changes go into a single update, so different kinds meet in it and may overlap or
    // undo one another.
    const int changes = 1 + pick(6);
    for (int i = 0; i < changes; ++i) {
      // The mode is read again for each change, as case 9 may just have switched it. In text mode
      // the pick stops at 11, which keeps pixels and the marker to graphics.
      switch (pick(m.video.graphics() ? 14 : 12)) {
        case 0: case 1: case 2: case 3:
          m.video.PutCell(pick(80), pick(25), static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)));
          break;
        // Columns 80 and 81 and row 25 are off the screen, so the cursor also leaves it and comes
        // back.
        case 4: m.video.SetCursor(pick(82), pick(26)); break;
        case 5: m.video.SetCursorShape(static_cast<uint8_t>(pick(2) ? pick(8) : 0x20), static_cast<uint8_t>(pick(8))); break;
        case 6: phase.blink_on = !phase.blink_on; break;
        case 7: phase.cursor_on = !phase.cursor_on; break;
        // A new colour or mode sends the whole raster, so both are thinned out further, leaving
        // most steps to partial updates.
        case 8: if (pick(8) == 0) m.video.SetColorSelect(static_cast<uint8_t>(pick(64))); break;
        case 9: if (pick(40) == 0) m.video.SetMode(m.video.graphics() ? 3 : 4); break;
        case 10: case 11:
          m.video.DrawGlyphCell(pick(40), pick(25), static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(4)));
          break;
        case 12: {
          // The start may lie up to 10 pixels outside the 320 by 200 screen. The slope is picked
          // anew for each pixel, so they scatter: at k = 5 the row is y, y + 2 or y + 5.
          const int x = pick(340) - 10, y = pick(220) - 10, len = pick(30);
          for (int k = 0; k < len; ++k) m.video.SetPixel(x + k, y + k * pick(3) / 2, static_cast<uint8_t>(pick(4)));
          break;
        }
        default:
          m.video.SetMarker(TurtleMarker{pick(5) != 0, pick(360) - 20 + pick(100) / 100.0,
                                         pick(240) - 20 + pick(100) / 100.0, pick(360)});
          break;
      }
    }
    const std::vector<Rect> sent = dirty.Update(m, phase, kept);
    RenderFrame(m, full, phase);
    // Sizes come first, as a mode switch changes them. The asserts end the walk at the first
    // mismatch, since each later step builds on `kept`.
    ASSERT_EQ(kept.width, full.width) << "step " << step;
    ASSERT_EQ(kept.height, full.height) << "step " << step;
    ASSERT_TRUE(kept.pixels == full.pixels) << "step " << step;
    for (const Rect& r : sent) {
      ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= full.width && r.y + r.h <= full.height)
          << "step " << step << ": " << Describe(sent);
    }
    // Across a change of width the pixels of the two frames do not correspond, so there is nothing
    // to compare.
    if (before.width == full.width) {
      for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x) {
          // Only a changed pixel left out is an error; a rectangle may hold unchanged ones.
          if (before.at(x, y) == full.at(x, y)) continue;
          bool covered = false;
          for (const Rect& r : sent) covered |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
          ASSERT_TRUE(covered) << "step " << step << ": pixel " << x << "," << y << " changed outside "
                               << Describe(sent);
        }
    }
    before = full;
  }
}

// The one rectangle round every change of a frame (the GIF's frames).
TEST(ChangedArea, HoldsEveryChangedPixelAndNoMore) {
  // Width and height count both end pixels: for 3,40 and 60,2 the area starts at 3,2 and is 60 - 3
  // + 1 = 58 wide and 40 - 2 + 1 = 39 high. With no change an empty Rect is expected.
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> changed;
    Rect area;
  } cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{10, 20}}, {10, 20, 1, 1}},
      {"two corners", {{3, 40}, {60, 2}}, {3, 2, 58, 39}},
      {"the last row and column", {{63, 47}}, {63, 47, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Frame before{64, 48, std::vector<uint8_t>(64 * 48, 0)};
    Frame after = before;
    for (const auto& [x, y] : c.changed) after.pixels[static_cast<size_t>(y) * 64 + x] = 5;
    EXPECT_EQ(ChangedArea(before, after), c.area);
  }
}

}  // namespace
}  // namespace pc89

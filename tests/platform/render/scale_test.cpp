#include "platform/render/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pc89 {
namespace {

TEST(ScaleNearest, KeepsEveryOnePixelLineWhenGrowing) {
  Frame f{320, 200, std::vector<uint8_t>(320 * 200, 0)};
  for (int x = 0; x < 320; ++x) f.pixels[101 * 320 + x] = 3;
  for (int y = 0; y < 200; ++y) f.pixels[static_cast<size_t>(y) * 320 + 33] = 3;
  Frame out;
  ScaleNearest(f, 533, 400, out);
  int rows = 0, cols = 0;
  for (int y = 0; y < 400; ++y) rows += out.at(0, y) == 3;
  for (int x = 0; x < 533; ++x) cols += out.at(x, 0) == 3;
  EXPECT_EQ(rows, 2);  // the line at y 101, twice as tall
  EXPECT_GE(cols, 1);
  for (const uint8_t p : out.pixels) ASSERT_TRUE(p == 0 || p == 3);  // no blend colours
}

TEST(FitFourByThree, KeepsFourToThreeCentred) {
  EXPECT_EQ(FitFourByThree(800, 384), (Rect{144, 0, 512, 384}));
  EXPECT_EQ(FitFourByThree(640, 1000), (Rect{0, 260, 640, 480}));
  EXPECT_EQ(FitFourByThree(0, 0).w, 1);
}


TEST(Scaler, PlansThePictureAtFourToThree) {
  struct Case {
    int sw, sh, ww, wh;
    Rect dest;
    int px, py;
    bool smooth;
  } cases[] = {
      {320, 200, 1600, 1200, {0, 0, 1600, 1200}, 5, 6, false},   // whole pixels, 5x6
      {320, 200, 640, 480, {0, 0, 640, 480}, 2, 3, true},        // 2.4 rows a pixel
      {640, 200, 1600, 1200, {0, 0, 1600, 1200}, 3, 6, true},    // text: 2.5 columns a pixel
      {640, 200, 800, 600, {0, 0, 800, 600}, 2, 3, true},
      {320, 200, 1920, 1080, {240, 0, 1440, 1080}, 5, 6, true},  // pillarboxed
      {640, 200, 1000, 1200, {0, 225, 1000, 750}, 2, 4, true},   // letterboxed
  };
  for (const Case& c : cases) {
    const ScalePlan p = PlanScale(c.sw, c.sh, c.ww, c.wh);
    EXPECT_EQ(p.dest, c.dest) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.prescale_x, c.px) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.prescale_y, c.py) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.smooth, c.smooth) << c.ww << "x" << c.wh;
  }
}

// How much of the picture each source pixel gets, in destination pixels.
std::vector<double> Coverage(int src, const std::vector<Tap>& taps) {
  std::vector<double> c(static_cast<size_t>(src));
  for (const Tap& t : taps) {
    c[static_cast<size_t>(t.a)] += (256 - t.w) / 256.0;
    c[static_cast<size_t>(t.b)] += t.w / 256.0;
  }
  return c;
}

TEST(Scaler, WholePixelsAreCopied) {
  const auto taps = AxisTaps(320, 5, 1600);
  ASSERT_EQ(taps.size(), 1600u);
  for (size_t x = 0; x < taps.size(); ++x) {
    EXPECT_EQ(taps[x].w, 0);
    EXPECT_EQ(taps[x].a, static_cast<int>(x / 5));
  }
}

TEST(Scaler, NoRowOrColumnLooksDoubled) {
  struct Case {
    int src, prescale, dst;
  } cases[] = {{640, 3, 1600}, {640, 3, 1536}, {200, 6, 1152}, {200, 3, 480}, {320, 5, 1440}, {200, 4, 750}};
  for (const Case& c : cases) {
    const auto taps = AxisTaps(c.src, c.prescale, c.dst);
    const auto cover = Coverage(c.src, taps);
    const double ideal = static_cast<double>(c.dst) / c.src;
    // Nearest-pixel scaling would give some pixels a whole pixel more than
    // others; the smoothed prescale keeps every one close to the ideal.
    for (size_t i = 1; i + 1 < cover.size(); ++i) EXPECT_NEAR(cover[i], ideal, 0.3) << c.dst << " at " << i;
    // Each destination pixel blends at most two neighbours, in order.
    for (size_t x = 1; x < taps.size(); ++x) {
      EXPECT_LE(taps[x].b - taps[x].a, 1);
      EXPECT_GE(taps[x].a, taps[x - 1].a);
    }
  }
}
}  // namespace
}  // namespace pc89

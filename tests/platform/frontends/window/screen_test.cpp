// The window's picture on SDL's dummy video driver (drawn in the window's
// surface), read back and compared with what video memory holds. The smoke
// test runs them again on X11 (PC89_SCREEN_TEST_DRIVER=x11), where the
// picture goes straight to the display.
#include "platform/frontends/window/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/machine/font.h"
#include "platform/machine/machine.h"
#include "platform/render/scale.h"

namespace pc89 {
namespace {

TEST(Screen, FirstWindowSize) {
  struct Case {
    int uw, uh, w, h;
  } cases[] = {{2560, 1392, 1600, 1200}, {1920, 1032, 1376, 1032}, {1280, 976, 1280, 960}, {200, 100, 320, 240}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    InitialWindowSize(c.uw, c.uh, w, h);
    EXPECT_EQ(w, c.w) << c.uw << "x" << c.uh;
    EXPECT_EQ(h, c.h) << c.uw << "x" << c.uh;
  }
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("PC89_SCREEN_TEST_DRIVER");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver && *driver ? driver : "dummy");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    screen_.Close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Show(int w, int h) {
    std::string error;
    ASSERT_TRUE(screen_.Open("test", error, w, h)) << error;
    Frame f;
    RenderFrame(m_, f, RasterPhase{true, false});
    screen_.Present(f);
    ASSERT_TRUE(screen_.ReadPixels(shown_, w_, h_));
  }
  const Rgb& At(int x, int y) const { return shown_[static_cast<size_t>(y) * w_ + x]; }

  Machine m_;
  Screen screen_;
  std::vector<Rgb> shown_;
  int w_ = 0, h_ = 0;
};

bool Same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(ScreenTest, GraphicsInWholePixels) {
  m_.video.SetMode(4);
  m_.video.SetColorSelect(0x21);  // palette 1 on blue
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) m_.video.SetPixel(x, y, static_cast<uint8_t>((x / 7 + y / 3) % 4));
  Show(1600, 1200);
  ASSERT_EQ(w_, 1600);
  ASSERT_EQ(h_, 1200);
  const auto colors = m_.video.GraphicsColors();
  int wrong = 0;
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) wrong += !Same(At(x, y), kCgaPalette[colors[m_.video.Pixel(x / 5, y / 6)]]);
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScreenTest, TextSmoothedAcrossKeepsEveryPixelsCentre) {
  const char* text = "Hola, pantalla";
  for (int i = 0; text[i]; ++i) m_.video.PutCell(i, 0, static_cast<uint8_t>(text[i]), static_cast<uint8_t>(0x1E + i % 3));
  m_.video.PutCell(79, 24, 0xDB, 0x4A);
  Show(1600, 1200);
  // 640x200 to 1600x1200: 2.5 columns and 6 rows to a pixel; the middle of
  // each pixel is its own colour, only the edges between two are blended.
  int wrong = 0;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = m_.video.Char(col, row), attr = m_.video.Attr(col, row);
      for (int gy = 0; gy < 8; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
          const bool on = kFont8x8[ch][gy] & (0x80 >> gx);
          const Rgb& want = kCgaPalette[on ? attr & 15 : (attr >> 4) & 7];
          const int x = col * 8 + gx, y = row * 8 + gy;
          wrong += !Same(At(x * 5 / 2 + 1, y * 6 + 3), want);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// At a size that is no whole multiple either way, every pixel blends the
// four source pixels around it as the taps say, a channel at a time: across
// within each of two source rows, then down between them.
TEST_F(ScreenTest, SmoothedBothWaysFollowsTheTaps) {
  m_.video.SetMode(4);
  m_.video.SetColorSelect(0x21);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) m_.video.SetPixel(x, y, static_cast<uint8_t>((x * 7 + y * 13 + x * y) % 4));
  Show(1000, 750);
  const ScalePlan plan = PlanScale(320, 200, w_, h_);
  ASSERT_TRUE(plan.smooth);
  const std::vector<Tap> cols = AxisTaps(320, plan.prescale_x, plan.dest.w);
  const std::vector<Tap> rows = AxisTaps(200, plan.prescale_y, plan.dest.h);
  const auto colors = m_.video.GraphicsColors();
  const auto mix = [](int p, int q, int w) { return (p * (256 - w) + q * w + 128) >> 8; };
  int wrong = 0;
  for (int dy = 0; dy < plan.dest.h; ++dy)
    for (int dx = 0; dx < plan.dest.w; ++dx) {
      const Tap &c = cols[static_cast<size_t>(dx)], &r = rows[static_cast<size_t>(dy)];
      const auto channel = [&](int sy, auto of) {
        const int p = of(kCgaPalette[colors[m_.video.Pixel(c.a, sy)]]);
        return c.w == 0 ? p : mix(p, of(kCgaPalette[colors[m_.video.Pixel(c.b, sy)]]), c.w);
      };
      const auto want = [&](auto of) { return r.w == 0 ? channel(r.a, of) : mix(channel(r.a, of), channel(r.b, of), r.w); };
      const Rgb& got = At(plan.dest.x + dx, plan.dest.y + dy);
      wrong += got.r != want([](const Rgb& k) { return int{k.r}; }) || got.g != want([](const Rgb& k) { return int{k.g}; }) ||
               got.b != want([](const Rgb& k) { return int{k.b}; });
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScreenTest, OnlyTheRectanglesGivenChange) {
  m_.video.SetMode(4);
  Show(1600, 1200);
  m_.video.SetPixel(100, 50, 3);
  m_.video.SetPixel(200, 60, 3);
  Frame f;
  RenderFrame(m_, f);
  // The second pixel is not among the changes: the window keeps what it had there.
  screen_.Show(f, {Rect{100, 50, 1, 1}});
  ASSERT_TRUE(screen_.ReadPixels(shown_, w_, h_));
  const Rgb lit = kCgaPalette[m_.video.GraphicsColors()[3]], dark = kCgaPalette[m_.video.GraphicsColors()[0]];
  EXPECT_TRUE(Same(At(502, 303), lit));
  EXPECT_TRUE(Same(At(497, 303), dark));
  EXPECT_TRUE(Same(At(502, 297), dark));
  EXPECT_TRUE(Same(At(1002, 363), dark));
}

// A blinking cell shown phase after phase from what the display kept, and
// after the cell changed: each frame must look as the frame presented whole.
TEST_F(ScreenTest, KeptBlinkPhasesFollowTheCell) {
  std::string error;
  ASSERT_TRUE(screen_.Open("test", error, 1600, 1200)) << error;
  const RasterPhase on{true, false}, off{false, false};
  const Rect cell{5 * 8, 3 * 8, 8, 8};
  Frame frames[4];  // 'A' on, 'A' off, 'B' on, 'B' off
  std::vector<Rgb> want[4];
  for (int i = 0; i < 4; ++i) {
    m_.video.PutCell(5, 3, i < 2 ? 'A' : 'B', 0x9E);
    m_.video.PutCell(6, 3, 'C', 0x1F);
    RenderFrame(m_, frames[i], i % 2 ? off : on);
    screen_.Present(frames[i]);
    ASSERT_TRUE(screen_.ReadPixels(want[i], w_, h_));
  }
  screen_.Present(frames[0]);
  // How many pixels the window shows unlike `want`.
  const auto wrong = [&](const std::vector<Rgb>& want) {
    EXPECT_TRUE(screen_.ReadPixels(shown_, w_, h_));
    if (shown_.size() != want.size()) return -1;
    int n = 0;
    for (size_t p = 0; p < shown_.size(); ++p) n += !Same(shown_[p], want[p]);
    return n;
  };
  struct Step {
    int frame;
    uint64_t picture;
  } steps[] = {{1, 1}, {0, 1}, {1, 1}, {0, 1}, {1, 1},   // drawn, kept, then shown from what was kept
               {2, 2}, {3, 2}, {2, 2}, {3, 2}, {2, 2},   // the cell changed: nothing of 'A' may show
               {0, 3}, {1, 3}, {0, 3}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    screen_.Show(frames[s.frame], {cell}, s.picture, s.frame % 2 ? off : on);
    EXPECT_EQ(wrong(want[s.frame]), 0) << "step " << i << ", frame " << s.frame;
  }
  // A blink shown again from what was kept: only for the picture and the
  // parts kept, and then as the frame presented whole. The window's
  // surface keeps nothing; X11 keeps every part.
  const char* driver = std::getenv("PC89_SCREEN_TEST_DRIVER");
  const bool keeps = driver && std::string(driver) == "x11";
  EXPECT_FALSE(screen_.ShowKept({cell}, 2, off)) << "a picture no longer kept";
  EXPECT_FALSE(screen_.ShowKept({cell, Rect{0, 0, 8, 8}}, 3, off)) << "a part never kept";
  EXPECT_FALSE(screen_.ShowKept({}, 3, off));
  EXPECT_EQ(wrong(want[0]), 0) << "a refused blink showed something";
  EXPECT_EQ(screen_.ShowKept({cell}, 3, off), keeps);
  EXPECT_EQ(wrong(want[keeps ? 1 : 0]), 0);
}

}  // namespace
}  // namespace pc89

/*
 * Plain arithmetic with no state: PlanScale picks the picture's area and the whole factors, and
 * AxisTaps turns one axis with its factor into source pixels and weights.
 */
#include "platform/frontends/window/scaler.h"

#include <algorithm>
#include <cmath>

namespace pc89 {

ScalePlan PlanScale(int src_w, int src_h, int win_w, int win_h) {
  ScalePlan p;
  win_w = std::max(win_w, 1);
  win_h = std::max(win_h, 1);
  // The largest 4:3 area that fits.
  int w = win_w, h = win_w * 3 / 4;
  if (h > win_h) {
    h = win_h;
    w = win_h * 4 / 3;
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  // A 1000x600 window first gives 1000x750, too tall, so the area becomes 800x600 at (100, 0). For
  // a 320x200 raster 800 is no multiple of 320, so both factors round up to 3 and the result is
  // smoothed.
  p.dest = Rect{(win_w - w) / 2, (win_h - h) / 2, w, h};
  if (w % src_w == 0 && h % src_h == 0) {
    p.prescale_x = w / src_w;
    p.prescale_y = h / src_h;
    p.smooth = false;
    return p;
  }
  p.prescale_x = std::max(1, (w + src_w - 1) / src_w);
  p.prescale_y = std::max(1, (h + src_h - 1) / src_h);
  p.smooth = true;
  return p;
}

std::vector<Tap> AxisTaps(int src, int prescale, int dst) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(dst, 0)));
  const int blown = src * prescale;
  for (int x = 0; x < dst; ++x) {
    // Centre of destination pixel x in the prescaled raster's pixels.
    const double u = (x + 0.5) * blown / dst - 0.5;
    int i = static_cast<int>(std::floor(u));
    double f = u - i;
    if (i < 0) {
      i = 0;
      f = 0;
    }
    const int j = std::min(i + 1, blown - 1);
    Tap& t = taps[static_cast<size_t>(x)];
    t.a = std::min(i, blown - 1) / prescale;
    t.b = j / prescale;
    // With 320 pixels blown up by 3 and 800 wanted, pixel 1 falls at 1.3, within source pixel 0,
    // and has weight 0; pixel 2 falls at 2.5, between source pixels 0 and 1, and has weight 128.
    t.w = t.a == t.b ? 0 : static_cast<int>(std::lround(f * 256));
    // A full weight becomes a plain copy of the second pixel, so a weight of 0 is the one sign of
    // no blending.
    if (t.w == 256) t.a = t.b;
    if (t.w == 0 || t.w == 256) {
      t.w = 0;
      t.b = t.a;
    }
  }
  return taps;
}

void InitialWindowSize(int usable_w, int usable_h, int& w, int& h) {
  constexpr int kCrispW = 1600, kCrispH = 1200;
  if (usable_w >= kCrispW && usable_h >= kCrispH) {
    w = kCrispW;
    h = kCrispH;
    return;
  }
  w = std::max(usable_w, 320);
  h = w * 3 / 4;
  if (h > usable_h) {
    h = std::max(usable_h, 240);
    w = h * 4 / 3;
  }
}

}  // namespace pc89

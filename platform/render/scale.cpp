/*
 * Resamples rasters of palette indices to other sizes and places a 4:3 picture in a window.
 * ScaleNearest copies whole indices; after a partial change, ScaledArea finds the output pixels
 * that read the changed input, and ScaleNearestArea redraws those alone. For blended output,
 * PlanScale picks whole-number prescales, and AxisTaps gives one axis's source pixels and weights.
 */
#include "platform/render/scale.h"

#include <algorithm>
#include <cmath>

namespace pc89 {

Rect FitFourByThree(int width, int height) {
  int w = std::min(width, height * 4 / 3), h = w * 3 / 4;
  // In a window 1 wide, h would truncate to 0; neither side may be empty.
  if (w < 1 || h < 1) w = h = 1;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

void ScaleNearest(const Frame& in, int width, int height, Frame& out) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  ScaleNearestArea(in, {0, 0, width, height}, out);
}

// `out` must already have its size and pixels, and `r` must lie inside it: nothing is clipped
// here.
void ScaleNearestArea(const Frame& in, const Rect& r, Frame& out) {
  const int width = out.width, height = out.height;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* src = &in.pixels[static_cast<size_t>(NearestSource(y, in.height, height)) * in.width];
    uint8_t* dst = &out.pixels[static_cast<size_t>(y) * width];
    for (int x = r.x; x < r.x + r.w; ++x) dst[x] = src[NearestSource(x, in.width, width)];
  }
}

Rect ScaledArea(const Rect& r, int in_w, int in_h, int out_w, int out_h) {
  // Pixel x of the output shows pixel x * in / out of the input: those that
  // show [r.x, r.x + r.w) start at the first x with x * in >= r.x * out.
  auto first = [](int64_t v, int64_t from, int64_t to) { return static_cast<int>((v * to + from - 1) / from); };
  // Rounded up at both ends: from 640 to 960 wide, input pixel 1 gives [2, 3).
  const int x0 = first(r.x, in_w, out_w), x1 = first(r.x + r.w, in_w, out_w);
  const int y0 = first(r.y, in_h, out_h), y1 = first(r.y + r.h, in_h, out_h);
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect ScaledArea(const Rect& r, const Frame& in, const Frame& out) {
  return ScaledArea(r, in.width, in.height, out.width, out.height);
}

Frame FourByThree(const Frame& f) {
  Frame out;
  ScaleNearest(f, kFourByThreeWidth, kFourByThreeHeight, out);
  return out;
}

ScalePlan PlanScale(int src_w, int src_h, int win_w, int win_h) {
  ScalePlan p;
  win_w = std::max(win_w, 1);
  win_h = std::max(win_h, 1);
  p.dest = FitFourByThree(win_w, win_h);
  const int w = p.dest.w, h = p.dest.h;
  // 320x200 in a 1600x1200 window divides evenly, by 5 and 6, so no blending is needed.
  if (w % src_w == 0 && h % src_h == 0) {
    p.prescale_x = w / src_w;
    p.prescale_y = h / src_h;
    p.smooth = false;
    return p;
  }
  // Rounded up, so the prescaled raster is never smaller than the destination: 640x200 for
  // 1280x960 takes 2 and 5.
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
    // The weight is b's share in 256ths; both taps inside one source pixel need no blend. With src
    // 2, prescale 2, dst 3, pixel 1 has u = 1.5: a = 0, b = 1, w = 128.
    t.w = t.a == t.b ? 0 : static_cast<int>(std::lround(f * 256));
    // A fraction that rounds to 256 is all b, so it becomes a single tap with weight 0.
    if (t.w == 256) t.a = t.b;
    if (t.w == 0 || t.w == 256) {
      t.w = 0;
      t.b = t.a;
    }
  }
  return taps;
}

}  // namespace pc89

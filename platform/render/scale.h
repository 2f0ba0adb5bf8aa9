// The CGA's picture at another size. It fills a 4:3 screen whatever its
// raster (320x200 graphics, 640x200 text), so its pixels are not square.
// Two ways there, one for each kind of target:
// - whole pixels, nearest: every source pixel keeps at least one pixel when
//   growing and no colour is blended, for pictures kept in the CGA's
//   colours (the terminal's images, the 4:3 GIF and screenshot);
// - for a window: where the 4:3 area is a whole multiple of the raster each
//   way (5x6 for 320x200 at 1600x1200) pixels are copied as they are;
//   otherwise the raster is first blown up by whole factors, just above the
//   target, and that is smoothed down to size, so that every row and column
//   keeps the same width and none looks doubled.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/render/raster.h"

namespace pc89 {

// The largest 4:3 area in `width` x `height`, centred in it (at least 1x1).
Rect FitFourByThree(int width, int height);

// The source pixel that destination pixel `i` shows, `src` pixels shown
// as `dst`.
constexpr int NearestSource(int i, int src, int dst) {
  return static_cast<int>(static_cast<int64_t>(i) * src / dst);
}
// `in` at `width` x `height`, each pixel the nearest of `in`.
void ScaleNearest(const Frame& in, int width, int height, Frame& out);
// The same for the pixels of rectangle `r` of `out` only (already sized).
void ScaleNearestArea(const Frame& in, const Rect& r, Frame& out);
// The pixels of `out` that show rectangle `r` of `in`, scaled as
// ScaleNearest does.
Rect ScaledArea(const Rect& r, const Frame& in, const Frame& out);
Rect ScaledArea(const Rect& r, int in_w, int in_h, int out_w, int out_h);

// The picture as a 4:3 screen shows it with square pixels: 640x480, each
// row repeated two or three times.
inline constexpr int kFourByThreeWidth = 640, kFourByThreeHeight = 480;
Frame FourByThree(const Frame& f);

struct ScalePlan {
  Rect dest;                     // the picture's 4:3 area, centred in the window
  int prescale_x = 1, prescale_y = 1;  // whole factors of the first step
  bool smooth = false;           // false: whole pixels straight to `dest`
};

// The plan for a `src_w` x `src_h` raster in a `win_w` x `win_h` window.
ScalePlan PlanScale(int src_w, int src_h, int win_w, int win_h);

// One axis of the scale: for each destination pixel the two source pixels
// it lies between and the weight of the second, 0-256, as the whole-pixel
// prescale by `prescale` then linear filtering down to `dst` pixels give it.
// With an exact whole multiple every weight is 0: pixels are copied.
struct Tap {
  int a = 0, b = 0;
  int w = 0;
};
std::vector<Tap> AxisTaps(int src, int prescale, int dst);

}  // namespace pc89

// Where the CGA picture goes in a window, and how it gets there crisp. The
// CGA's picture fills a 4:3 screen whatever its raster (320x200 graphics,
// 640x200 text), so its pixels are not square. Where the 4:3 area is a whole
// multiple of the raster each way (5x6 for 320x200 at 1600x1200) pixels are
// copied as they are; otherwise the raster is first blown up by whole
// factors, just above the target, and that is smoothed down to size, so that
// every row and column keeps the same width and none looks doubled.
#pragma once
#include <vector>

#include "platform/render/raster.h"

namespace pc89 {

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

// The window's first size: 1600x1200 where the usable screen has room,
// else the largest 4:3 size that fits it (at least 320x240).
void InitialWindowSize(int usable_w, int usable_h, int& w, int& h);

}  // namespace pc89

// Pixels on terminals that can show them (see terminal_probe.h for how the
// front-end finds out): a frame fitted and scaled, and encoded as sixel or
// in the kitty graphics protocol, where only what changed need be sent.
#pragma once
#include <string>
#include <vector>

#include "platform/render/raster.h"

namespace pc89 {

// The size to show a 320x200 frame at in a `width` x `height` pixel area:
// the PC's 4:3 picture, whole pixels.
void FitPicture(int width, int height, int& out_w, int& out_h);
// Nearest-neighbour scaling: every source pixel keeps at least one pixel
// when growing, so thin walls stay sharp (smoothing would blur them away).
void Prescale(const Frame& in, int width, int height, Frame& out);

// A frame (CGA palette indices) as a sixel image.
std::string EncodeSixel(const Frame& f);
// A frame as a kitty graphics transmission that replaces image `id` and
// shows it at the cursor without moving it (RGB, compressed, in chunks).
std::string EncodeKitty(const Frame& f, int id);
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};
// The same for the pixels of rectangle `r` of `out` only (already sized).
void PrescaleRegion(const Frame& in, const PixelRect& r, Frame& out);
// The pixels of `out` that show rectangle `r` of `in`, scaled as Prescale does.
PixelRect ScaleRect(const PixelRect& r, const Frame& in, const Frame& out);
// Replaces the pixels of rectangle `r` of kitty image `id` (as shown) with
// those of `f`: the protocol's frame editing, on the image's one frame.
std::string EncodeKittyUpdate(const Frame& f, int id, const PixelRect& r);
// Where `after` differs from `before`, as rectangles over bands of `band`
// rows: each band's changed columns, a band joined to the one above when
// their columns overlap or touch.
// Frames of different sizes differ everywhere.
std::vector<PixelRect> ChangedRects(const Frame& before, const Frame& after, int band);
// Removes kitty image `id` from the screen.
std::string KittyDelete(int id);

}  // namespace pc89

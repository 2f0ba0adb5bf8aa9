// The picture as a pixel protocol's image.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontends/terminal/pixel_protocols.h"
#include "platform/frontends/terminal/terminal_frontend_impl.h"
#include "platform/machine/machine.h"
#include "platform/render/changes.h"
#include "platform/render/raster.h"
#include "platform/render/scale.h"

namespace pc89 {

namespace {

constexpr int kKittyBand = 8;  // rows of the PC's picture compared at a time

}  // namespace

// The picture as pixels at its place; with a kitty that edits images in
// place, once the whole has been sent, only the rectangles that changed,
// found on the PC's 320x200.
void TerminalFrontend::DrawPixels(const Machine& m) {
  RenderFrame(m, frame_);
  const bool kitty = protocol_ == PixelProtocol::kKitty;
  std::string out;
  if (kitty && replies_.kitty_frames && !shown_frame_.pixels.empty()) {
    std::vector<Rect> rects = ChangedRects(shown_frame_, frame_, kKittyBand);
    if (rects.empty()) return;
    int64_t area = 0;
    for (Rect& r : rects) {
      r = ScaledArea(r, frame_, scaled_);
      area += static_cast<int64_t>(r.w) * r.h;
    }
    if (area * 2 < static_cast<int64_t>(scaled_.pixels.size())) {
      for (const Rect& r : rects) {
        if (r.w <= 0 || r.h <= 0) continue;  // pixels a smaller picture leaves out
        ScaleNearestArea(frame_, r, scaled_);
        out += EncodeKittyUpdate(scaled_, kImageId, r);
      }
      if (out.empty()) {
        shown_frame_ = frame_;
        return;
      }
    }
  }
  if (out.empty()) {
    ScaleNearest(frame_, layout_.width, layout_.height, scaled_);
    out = "\x1b" "7\x1b[" + std::to_string(layout_.box.row + 1) + ";" + std::to_string(layout_.box.col + 1) + "H";
    out += kitty ? EncodeKitty(scaled_, kImageId) : EncodeSixel(scaled_);
    out += "\x1b" "8";
  }
  screen_.WriteRaw(out);
  if (kitty && replies_.kitty_frames) shown_frame_ = frame_;
}

}  // namespace pc89

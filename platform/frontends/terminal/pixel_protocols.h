// Pixels on terminals that can show them: finding out whether the terminal
// speaks the kitty graphics protocol or sixel, and encoding a frame for each.
#pragma once
#include <string>
#include <string_view>

#include "platform/render/raster.h"

namespace pc89 {

enum class PixelProtocol { kNone, kSixel, kKitty };

// What to send to ask: a kitty graphics query, then the primary device
// attributes (DA1). Every terminal answers DA1, so the answer to the query,
// if any, has come by the time DA1's answer comes: nothing waits on a time-out.
std::string_view PixelProbeQuery();

struct PixelProbe {
  bool kitty = false;  // the kitty query was answered OK
  bool sixel = false;  // DA1 lists attribute 4
  bool done = false;   // DA1's answer has come
  PixelProtocol Protocol() const;
};

// Takes the answers to the probe out of `input` (bytes read from the
// terminal), leaving any other bytes, such as keys typed meanwhile, in order.
void TakeProbeReplies(std::string& input, PixelProbe& probe);
// One DA1 answer, "Esc [ ? 62 ; 4 ; 22 c": true when it is one; `sixel` when
// one of its parameters is exactly 4.
bool ParseDa1(std::string_view reply, bool& sixel);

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
// Removes kitty image `id` from the screen.
std::string KittyDelete(int id);

}  // namespace pc89

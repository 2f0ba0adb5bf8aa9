// Pixels on terminals that can show them (see terminal_probe.h for how the
// front-end finds out): a frame (fitted and scaled by render/scale.h)
// encoded as sixel or in the kitty graphics protocol, where only what
// changed need be sent.
#pragma once
#include <string>
#include <vector>

#include "platform/render/raster.h"

namespace pc89 {

// A frame (CGA palette indices) as a sixel image.
std::string EncodeSixel(const Frame& f);
// A frame as a kitty graphics transmission that replaces image `id` and
// shows it at the cursor without moving it (RGB, compressed, in chunks).
std::string EncodeKitty(const Frame& f, int id);
// Replaces the pixels of rectangle `r` of kitty image `id` (as shown) with
// those of `f`: the protocol's frame editing, on the image's one frame.
std::string EncodeKittyUpdate(const Frame& f, int id, const Rect& r);
// Removes kitty image `id` from the screen.
std::string KittyDelete(int id);

}  // namespace pc89

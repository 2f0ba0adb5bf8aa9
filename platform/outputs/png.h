// A frame as a PNG picture (RGB in the CGA's colours). The only code that
// calls libpng, so that the library can be loaded only when a picture is
// written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/raster.h"

namespace pc89 {

// The frame as PNG bytes; `scale_x`, `scale_y` repeat each pixel, for
// aspect-corrected pictures. False, with libpng's reason in `error`.
bool EncodePng(const Frame& frame, std::vector<uint8_t>& png, std::string& error, int scale_x = 1, int scale_y = 1);

// The frame written to `path` through the one output writer; on failure
// `error` is "cannot write PATH: REASON" and no part of a file is left.
bool WritePng(const std::string& path, const Frame& frame, std::string& error, int scale_x = 1, int scale_y = 1);

}  // namespace pc89

// A frame as a PNG picture (RGB in the CGA's colours). The only code that
// calls libpng: it lives in the pictures' module (image_files.h), loaded
// only when a picture is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/raster.h"

namespace pc89 {

// The frame as PNG bytes; `scale_x`, `scale_y` repeat each pixel, for
// aspect-corrected pictures. False, with libpng's reason in `error`.
bool EncodePng(const Frame& frame, std::vector<uint8_t>& png, std::string& error, int scale_x = 1, int scale_y = 1);

}  // namespace pc89

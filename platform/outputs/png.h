// Writes a frame as an RGB PNG (libpng).
#pragma once
#include <string>

#include "platform/render/raster.h"

namespace pc89 {

// `scale_x`, `scale_y` repeat each pixel, for aspect-corrected pictures.
bool WritePng(const std::string& path, const Frame& frame, std::string& error, int scale_x = 1, int scale_y = 1);

}  // namespace pc89

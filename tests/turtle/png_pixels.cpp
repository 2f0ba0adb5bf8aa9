/*
 * Decodes a PNG with libpng's simplified API, then gives each pixel the index of the CGA palette
 * entry whose red, green and blue all match exactly, so that tests can compare and count colours
 * as plain integers.
 */
#include "tests/turtle/png_pixels.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/machine/video.h"

namespace pc89::testing {

int CgaPicture::Count(int color) const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), color)); }

bool ReadCgaPicture(const std::string& path, CgaPicture& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // Pixels start at -1 and keep it unless an entry matches; a near miss is not rounded to the
  // closest colour.
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, -1);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    for (int c = 0; c < 16; ++c) {
      const Rgb& p = kCgaPalette[c];
      if (rgb[i * 3] == p.r && rgb[i * 3 + 1] == p.g && rgb[i * 3 + 2] == p.b) {
        out.pixels[i] = c;
        break;
      }
    }
  }
  return true;
}

}  // namespace pc89::testing

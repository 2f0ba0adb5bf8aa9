// aspect_png IN.png OUT.png: a native CGA picture (320x200 graphics or
// 640x200 text) as the monitor showed it, 4:3 at 800x600. Each pixel is
// first repeated a whole number of times to reach 4:3 exactly, then the
// picture is averaged down, so no row or column looks doubled.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool Fail(const char* what, const char* path) {
  std::fprintf(stderr, "aspect_png: %s %s\n", what, path);
  return false;
}

bool Convert(const char* in, const char* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, in)) return Fail("cannot read the PNG", in);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> src(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, src.data(), 0, nullptr)) return Fail("cannot decode", in);
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  // Whole-pixel repeats that make w:h 4:3, and the divisor down to 800 wide.
  int rx, ry, down;
  if (w == 320 && h == 200) {
    rx = 5, ry = 6, down = 2;  // 1600x1200
  } else if (w == 640 && h == 200) {
    rx = 5, ry = 12, down = 4;  // 3200x2400
  } else {
    return Fail("expects a 320x200 or 640x200 picture:", in);
  }
  const int ow = w * rx / down, oh = h * ry / down;
  std::vector<png_byte> dst(static_cast<size_t>(ow) * oh * 3);
  for (int oy = 0; oy < oh; ++oy) {
    for (int ox = 0; ox < ow; ++ox) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < down; ++dy)
        for (int dx = 0; dx < down; ++dx) {
          const int sx = (ox * down + dx) / rx, sy = (oy * down + dy) / ry;
          for (int c = 0; c < 3; ++c) sum[c] += src[(static_cast<size_t>(sy) * w + sx) * 3 + c];
        }
      for (int c = 0; c < 3; ++c)
        dst[(static_cast<size_t>(oy) * ow + ox) * 3 + c] = static_cast<png_byte>((sum[c] + down * down / 2) / (down * down));
    }
  }
  png_image outimg;
  std::memset(&outimg, 0, sizeof outimg);
  outimg.version = PNG_IMAGE_VERSION;
  outimg.width = static_cast<png_uint_32>(ow);
  outimg.height = static_cast<png_uint_32>(oh);
  outimg.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&outimg, out, 0, dst.data(), 0, nullptr)) return Fail("cannot write", out);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: aspect_png IN.png OUT.png\n");
    return 2;
  }
  return Convert(argv[1], argv[2]) ? 0 : 1;
}

// monitor_png [--square N | --fit N] IN.png OUT.png: a native CGA picture
// (320x200 graphics or 640x200 text) as the monitor showed it, 4:3 at
// 800x600. Each pixel is first repeated a whole number of times to reach 4:3
// exactly, then the picture is averaged down, so no row or column looks
// doubled. --square N: the middle square of that picture at NxN, an icon;
// --fit N: the whole picture in an NxN square, clear above and below.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Fail(const char* what, const char* path) {
  std::fprintf(stderr, "monitor_png: %s %s\n", what, path);
  return false;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<png_byte> rgb;
  int rx = 0, ry = 0;  // whole-pixel repeats that make it 4:3
};

bool Read(const char* in, Picture& p) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, in)) return Fail("cannot read the PNG", in);
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Fail("cannot decode", in);
  p.w = static_cast<int>(image.width), p.h = static_cast<int>(image.height);
  if (p.w == 320 && p.h == 200) {
    p.rx = 5, p.ry = 6;  // 1600x1200
  } else if (p.w == 640 && p.h == 200) {
    p.rx = 5, p.ry = 12;  // 3200x2400
  } else {
    return Fail("expects a 320x200 or 640x200 picture:", in);
  }
  return true;
}

bool Write(const char* out, int w, int h, bool alpha, const std::vector<png_byte>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, out, 0, pixels.data(), 0, nullptr)) return Fail("cannot write", out);
  return true;
}

// 800 wide: whole blocks of the repeated picture averaged, exactly.
bool Monitor(const Picture& p, const char* out) {
  const int down = p.w == 320 ? 2 : 4;
  const int ow = p.w * p.rx / down, oh = p.h * p.ry / down;
  std::vector<png_byte> dst(static_cast<size_t>(ow) * oh * 3);
  for (int oy = 0; oy < oh; ++oy) {
    for (int ox = 0; ox < ow; ++ox) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < down; ++dy)
        for (int dx = 0; dx < down; ++dx) {
          const int sx = (ox * down + dx) / p.rx, sy = (oy * down + dy) / p.ry;
          for (int c = 0; c < 3; ++c) sum[c] += p.rgb[(static_cast<size_t>(sy) * p.w + sx) * 3 + c];
        }
      for (int c = 0; c < 3; ++c)
        dst[(static_cast<size_t>(oy) * ow + ox) * 3 + c] = static_cast<png_byte>((sum[c] + down * down / 2) / (down * down));
    }
  }
  return Write(out, ow, oh, false, dst);
}

// An NxN icon: `square` the middle square of the 4:3 picture, else all of it
// with clear bands above and below. Sizes that do not divide evenly are
// averaged over 8x8 samples a pixel.
bool Icon(const Picture& p, int n, bool square, const char* out) {
  const double vw = p.w * p.rx, vh = p.h * p.ry;  // the 4:3 picture
  const double x0 = square ? (vw - vh) / 2 : 0, sw = square ? vh : vw;
  const int ph = square ? n : n * 3 / 4, top = (n - ph) / 2;
  constexpr int kSamples = 8;
  std::vector<png_byte> dst(static_cast<size_t>(n) * n * 4, 0);
  for (int oy = 0; oy < ph; ++oy) {
    for (int ox = 0; ox < n; ++ox) {
      int sum[3] = {0, 0, 0};
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          const int sx = static_cast<int>((x0 + (ox + (i + 0.5) / kSamples) * sw / n) / p.rx);
          const int sy = static_cast<int>((oy + (j + 0.5) / kSamples) * vh / ph / p.ry);
          for (int c = 0; c < 3; ++c) sum[c] += p.rgb[(static_cast<size_t>(sy) * p.w + sx) * 3 + c];
        }
      png_byte* px = &dst[(static_cast<size_t>(top + oy) * n + ox) * 4];
      for (int c = 0; c < 3; ++c) px[c] = static_cast<png_byte>((sum[c] + kSamples * kSamples / 2) / (kSamples * kSamples));
      px[3] = 255;
    }
  }
  return Write(out, n, n, true, dst);
}

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  bool square = false;
  if (argc == 5 && (std::strcmp(argv[1], "--square") == 0 || std::strcmp(argv[1], "--fit") == 0)) {
    square = argv[1][2] == 's';
    size = std::atoi(argv[2]);
    if (size < 16 || size > 4096) {
      std::fprintf(stderr, "monitor_png: %s takes a size from 16 to 4096, not '%s'\n", argv[1], argv[2]);
      return 2;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: monitor_png [--square N | --fit N] IN.png OUT.png\n");
    return 2;
  }
  Picture p;
  if (!Read(argv[1], p)) return 1;
  return (size ? Icon(p, size, square, argv[2]) : Monitor(p, argv[2])) ? 0 : 1;
}

// monitor_png IN.png OUT.png [X Y SIZE N]: a native CGA picture (320x200
// graphics or 640x200 text) as the monitor showed it, 4:3 at 800x600. Each
// pixel is first repeated a whole number of times to reach 4:3 exactly, then
// the picture is averaged down, so no row or column looks doubled. With X Y
// SIZE N: the square of SIZE pixels at (X, Y) of that picture, averaged to
// N by N, for an icon.
// monitor_png --fit N IN.png OUT.png: the whole 4:3 picture in an N by N
// square, clear above and below, for the web page's menu.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outputs/output_file.h"

namespace {

constexpr int kMonitorW = 800, kMonitorH = 600;

struct Picture {
  int w = 0, h = 0;
  std::vector<png_byte> rgb;
};

bool Fail(const char* what, const char* path) {
  std::fprintf(stderr, "monitor_png: %s %s\n", what, path);
  return false;
}

bool Read(const char* in, Picture& src) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, in)) return Fail("cannot read the PNG", in);
  image.format = PNG_FORMAT_RGB;
  src.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, src.rgb.data(), 0, nullptr)) return Fail("cannot decode", in);
  src.w = static_cast<int>(image.width), src.h = static_cast<int>(image.height);
  return true;
}

bool ToMonitor(const Picture& src, Picture& dst, const char* in) {
  // Whole-pixel repeats that make w:h 4:3, and the divisor down to 800 wide.
  int rx, ry, down;
  if (src.w == 320 && src.h == 200) {
    rx = 5, ry = 6, down = 2;  // 1600x1200
  } else if (src.w == 640 && src.h == 200) {
    rx = 5, ry = 12, down = 4;  // 3200x2400
  } else {
    return Fail("expects a 320x200 or 640x200 picture:", in);
  }
  dst.w = src.w * rx / down, dst.h = src.h * ry / down;
  dst.rgb.assign(static_cast<size_t>(dst.w) * dst.h * 3, 0);
  for (int oy = 0; oy < dst.h; ++oy) {
    for (int ox = 0; ox < dst.w; ++ox) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < down; ++dy)
        for (int dx = 0; dx < down; ++dx) {
          const int sx = (ox * down + dx) / rx, sy = (oy * down + dy) / ry;
          for (int c = 0; c < 3; ++c) sum[c] += src.rgb[(static_cast<size_t>(sy) * src.w + sx) * 3 + c];
        }
      for (int c = 0; c < 3; ++c)
        dst.rgb[(static_cast<size_t>(oy) * dst.w + ox) * 3 + c] =
            static_cast<png_byte>((sum[c] + down * down / 2) / (down * down));
    }
  }
  return true;
}

// How much of each source pixel from `first` on covers output pixel o, when
// `size` source pixels from `origin` become n output pixels.
std::vector<double> Coverage(int o, int origin, int size, int n, int& first) {
  const double a = origin + static_cast<double>(o) * size / n, b = origin + static_cast<double>(o + 1) * size / n;
  first = static_cast<int>(std::floor(a));
  std::vector<double> weights;
  for (int p = first; p < b; ++p) weights.push_back(std::fmin(b, p + 1) - std::fmax(a, p));
  return weights;
}

// The `w` by `h` pixels at (x, y), averaged over the area each of the
// `nw` by `nh` output pixels covers.
void Resample(const Picture& src, int x, int y, int w, int h, int nw, int nh, Picture& dst) {
  dst.w = nw, dst.h = nh;
  dst.rgb.assign(static_cast<size_t>(nw) * nh * 3, 0);
  for (int oy = 0; oy < nh; ++oy) {
    int y0;
    const std::vector<double> wy = Coverage(oy, y, h, nh, y0);
    for (int ox = 0; ox < nw; ++ox) {
      int x0;
      const std::vector<double> wx = Coverage(ox, x, w, nw, x0);
      double sum[3] = {0, 0, 0}, total = 0;
      for (size_t j = 0; j < wy.size(); ++j)
        for (size_t i = 0; i < wx.size(); ++i) {
          const size_t at = (static_cast<size_t>(y0 + j) * src.w + x0 + i) * 3;
          for (int c = 0; c < 3; ++c) sum[c] += wx[i] * wy[j] * src.rgb[at + c];
          total += wx[i] * wy[j];
        }
      for (int c = 0; c < 3; ++c)
        dst.rgb[(static_cast<size_t>(oy) * nw + ox) * 3 + c] = static_cast<png_byte>(std::lround(sum[c] / total));
    }
  }
}

// The picture in the middle of an n by n square, the rest clear.
std::vector<png_byte> Letterbox(const Picture& pic, int n) {
  std::vector<png_byte> rgba(static_cast<size_t>(n) * n * 4, 0);
  const int top = (n - pic.h) / 2;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      png_byte* px = &rgba[(static_cast<size_t>(top + y) * n + x) * 4];
      for (int c = 0; c < 3; ++c) px[c] = pic.rgb[(static_cast<size_t>(y) * pic.w + x) * 3 + c];
      px[3] = 255;
    }
  return rgba;
}

// Through the one writer, so OUT is whole or as it was.
bool Write(int w, int h, bool alpha, const std::vector<png_byte>& pixels, const char* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr)) return Fail("cannot encode", out);
  std::vector<png_byte> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return Fail("cannot encode", out);
  std::string error;
  if (!pc89::WriteOutputFile(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), size), error)) {
    std::fprintf(stderr, "monitor_png: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool Write(const Picture& pic, const char* out) { return Write(pic.w, pic.h, false, pic.rgb, out); }

bool Number(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int fit = 0;
  if (argc == 5 && std::strcmp(argv[1], "--fit") == 0) {
    if (!Number(argv[2], 16, 1024, fit)) {
      std::fprintf(stderr, "monitor_png: --fit takes a size from 16 to 1024, not '%s'\n", argv[2]);
      return 2;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc != 3 && !(argc == 7 && !fit)) {
    std::fprintf(stderr, "usage: monitor_png IN.png OUT.png [X Y SIZE N]\n       monitor_png --fit N IN.png OUT.png\n");
    return 2;
  }
  Picture src, monitor;
  if (!Read(argv[1], src) || !ToMonitor(src, monitor, argv[1])) return 1;
  if (fit) {
    Picture small;
    Resample(monitor, 0, 0, kMonitorW, kMonitorH, fit, fit * 3 / 4, small);
    return Write(fit, fit, true, Letterbox(small, fit), argv[2]) ? 0 : 1;
  }
  if (argc == 3) return Write(monitor, argv[2]) ? 0 : 1;
  int x, y, size, n;
  if (!Number(argv[3], 0, kMonitorW - 1, x) || !Number(argv[4], 0, kMonitorH - 1, y) ||
      !Number(argv[5], 1, std::min(kMonitorW - x, kMonitorH - y), size) || !Number(argv[6], 1, 1024, n)) {
    std::fprintf(stderr, "monitor_png: the square %s %s %s does not fit the %dx%d picture, or N %s is not 1 to 1024\n",
                 argv[3], argv[4], argv[5], kMonitorW, kMonitorH, argv[6]);
    return 2;
  }
  Picture icon;
  Resample(monitor, x, y, size, size, n, n, icon);
  return Write(icon, argv[2]) ? 0 : 1;
}

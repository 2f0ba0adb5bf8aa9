/*
 * Scales frames of CGA indices to a terminal's pixel area and encodes them as sixel or kitty
 * graphics strings. FitPicture gives the target size and Prescale fills a frame of that size. For
 * partial updates, ChangedRects finds what differs between two frames, ScaleRect converts a source
 * rectangle to output pixels, PrescaleRegion redraws just those, and EncodeKittyUpdate sends them.
 * Both kitty encoders share KittyPayload, which compresses, encodes and splits the data. Nothing
 * is remembered here, so the caller keeps the previous frame and the image id.
 */
#include "platform/frontends/terminal/pixel_protocols.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/machine/video.h"

namespace pc89 {

void FitPicture(int width, int height, int& w, int& h) {
  // The tighter side decides: 1920x1080 gives w = 1440 and h = 1080, while 100x100 gives 100x75.
  // Both divisions round down, so the picture does not outgrow a usable area; one too small for a
  // whole pixel yields 1x1.
  w = std::min(width, height * 4 / 3);
  h = w * 3 / 4;
  if (w < 1 || h < 1) w = h = 1;
}

void Prescale(const Frame& in, int width, int height, Frame& out) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  PrescaleRegion(in, {0, 0, width, height}, out);
}

// `out` must already have its size and pixels, and `r` must lie inside it. Source positions are
// worked out from absolute output coordinates, not from the rectangle's corner, so a region gets
// exactly the pixels a full Prescale would give it. The products are 64-bit to avoid overflow.
void PrescaleRegion(const Frame& in, const PixelRect& r, Frame& out) {
  const int width = out.width, height = out.height;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * in.height / height);
    const uint8_t* src = &in.pixels[static_cast<size_t>(sy) * in.width];
    uint8_t* dst = &out.pixels[static_cast<size_t>(y) * width];
    for (int x = r.x; x < r.x + r.w; ++x) dst[x] = src[static_cast<int64_t>(x) * in.width / width];
  }
}

PixelRect ScaleRect(const PixelRect& r, const Frame& in, const Frame& out) {
  // Pixel x of `out` shows pixel x * in / out of `in`: those that show
  // [r.x, r.x + r.w) start at the first x with x * in >= r.x * out.
  auto first = [](int64_t v, int64_t from, int64_t to) { return static_cast<int>((v * to + from - 1) / from); };
  // Both edges are rounded up by the same rule, so neighbouring rectangles meet without gap or
  // overlap. Going from 320 to 800 wide, source column 3 starts at 7.5, rounded to 8, and ends at
  // 10: output pixels 8 and 9. When shrinking, the result can be empty.
  const int x0 = first(r.x, in.width, out.width), x1 = first(r.x + r.w, in.width, out.width);
  const int y0 = first(r.y, in.height, out.height), y1 = first(r.y + r.h, in.height, out.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
// Sixel colours are percentages: rounded, so that AA comes back as AA.
int Percent(uint8_t v) { return (v * 100 + 127) / 255; }
}  // namespace

std::string EncodeSixel(const Frame& f) {
  std::string s = "\x1bP0;1;0q\"1;1;" + std::to_string(f.width) + ";" + std::to_string(f.height);
  // Colours that do not occur are neither defined nor tried in the bands below.
  std::array<bool, 16> used{};
  for (const uint8_t p : f.pixels) used[p & 15] = true;
  for (int i = 0; i < 16; ++i) {
    if (!used[static_cast<size_t>(i)]) continue;
    const Rgb c = kCgaPalette[static_cast<size_t>(i)];
    // Appended, not "#" + ...: GCC 12 at -O3 warns falsely on that (-Wrestrict).
    s.append(1, '#').append(std::to_string(i) + ";2;" + std::to_string(Percent(c.r)) + ";" + std::to_string(Percent(c.g)) +
         ";" + std::to_string(Percent(c.b)));
  }
  std::vector<uint8_t> bits(static_cast<size_t>(f.width));
  // A sixel band is six rows high and is painted once per colour present. Each column becomes a
  // 6-bit mask with the top row in bit 0, sent as '?' plus the mask: rows 0 and 2 give 5, the
  // character 'D'. The last band may have fewer rows, whose bits stay 0.
  for (int band = 0; band < f.height; band += 6) {
    bool first = true;
    for (int colour = 0; colour < 16; ++colour) {
      if (!used[static_cast<size_t>(colour)]) continue;
      bool any = false;
      for (int x = 0; x < f.width; ++x) {
        uint8_t b = 0;
        for (int k = 0; k < 6 && band + k < f.height; ++k)
          if ((f.at(x, band + k) & 15) == colour) b |= static_cast<uint8_t>(1 << k);
        bits[static_cast<size_t>(x)] = b;
        any |= b != 0;
      }
      if (!any) continue;
      if (!first) s += '$';  // back to the band's start for the next colour
      first = false;
      s.append(1, '#').append(std::to_string(colour));
      // Trailing empty columns paint nothing, so they are not sent.
      int end = f.width;
      while (end > 0 && bits[static_cast<size_t>(end - 1)] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)]) ++run;
        const char ch = static_cast<char>('?' + bits[static_cast<size_t>(x)]);
        // A repeat such as "!4D" takes three characters, so it saves space from a run of four
        // upwards.
        if (run > 3)
          s.append(1, '!').append(std::to_string(run)).append(1, ch);
        else
          s.append(static_cast<size_t>(run), ch);
        x += run;
      }
    }
    s += '-';
  }
  s += "\x1b\\";
  return s;
}

namespace {
std::string Base64(const uint8_t* data, size_t n) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    // Bytes past the end count as zero and their characters become '=': the single byte 0x4D
    // encodes as "TQ==".
    const uint32_t v = static_cast<uint32_t>(data[i]) << 16 | (i + 1 < n ? data[i + 1] << 8 : 0) | (i + 2 < n ? data[i + 2] : 0);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < n ? kAlphabet[v >> 6 & 63] : '=';
    out += i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  return out;
}
}  // namespace

namespace {
// Compressed RGB of the `w` x `h` pixels of `f` at (x, y), in chunks after `keys`.
std::string KittyPayload(const Frame& f, int x, int y, int w, int h, const std::string& keys) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  uint8_t* out = rgb.data();
  for (int row = y; row < y + h; ++row) {
    const uint8_t* p = &f.pixels[static_cast<size_t>(row) * f.width + x];
    for (int i = 0; i < w; ++i, out += 3) {
      const Rgb c = kCgaPalette[p[i] & 15];
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
    }
  }
  uLongf packed_len = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(packed_len);
  // Level 1 favours speed over size. On failure the result is an empty string, which both encoders
  // pass on to their caller.
  if (compress2(packed.data(), &packed_len, rgb.data(), static_cast<uLong>(rgb.size()), 1) != Z_OK) return {};
  const std::string data = Base64(packed.data(), packed_len);
  std::string s;
  constexpr size_t kChunk = 4096;
  // The keys go in the first chunk alone; m=1 says more follows and m=0 ends the transmission.
  // 10000 characters go out as 4096, 4096 and 1808. The chunk size is a multiple of four, so
  // base64 groups are not split.
  for (size_t pos = 0; pos < data.size() || pos == 0; pos += kChunk) {
    const bool more = pos + kChunk < data.size();
    s += "\x1b_G";
    if (pos == 0) s += keys + ",";
    s += more ? "m=1;" : "m=0;";
    s.append(data, pos, kChunk);
    s += "\x1b\\";
    if (data.empty()) break;
  }
  return s;
}
}  // namespace

std::string EncodeKitty(const Frame& f, int id) {
  // q=2 keeps the terminal from sending replies, which would otherwise arrive among the keyboard
  // input; C=1 leaves the cursor where it is.
  return KittyPayload(f, 0, 0, f.width, f.height,
                      "a=T,q=2,C=1,f=24,o=z,i=" + std::to_string(id) + ",p=1,s=" + std::to_string(f.width) +
                          ",v=" + std::to_string(f.height));
}

std::string EncodeKittyUpdate(const Frame& f, int id, const PixelRect& r) {
  // Frame 1 is the image itself: its pixels in the rectangle replaced.
  return KittyPayload(f, r.x, r.y, r.w, r.h,
                      "a=f,r=1,X=1,q=2,f=24,o=z,i=" + std::to_string(id) + ",x=" + std::to_string(r.x) +
                          ",y=" + std::to_string(r.y) + ",s=" + std::to_string(r.w) + ",v=" + std::to_string(r.h));
}

std::vector<PixelRect> ChangedRects(const Frame& before, const Frame& after, int band) {
  std::vector<PixelRect> rects;
  // Must come before the comparison, which indexes both frames with one width.
  if (before.width != after.width || before.height != after.height) {
    rects.push_back({0, 0, after.width, after.height});
    return rects;
  }
  const int w = after.width;
  // `band` is the loop's step, so it must be at least 1.
  for (int y0 = 0; y0 < after.height; y0 += band) {
    const int y1 = std::min(after.height, y0 + band);
    // An inverted span means no change yet; x1 is exclusive, and each differing row widens the
    // span.
    int x0 = w, x1 = 0;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* a = &before.pixels[static_cast<size_t>(y) * w];
      const uint8_t* b = &after.pixels[static_cast<size_t>(y) * w];
      int l = 0, r = w;
      while (l < r && a[l] == b[l]) ++l;
      if (l == r) continue;
      while (a[r - 1] == b[r - 1]) --r;
      x0 = std::min(x0, l), x1 = std::max(x1, r);
    }
    if (x0 >= x1) continue;
    PixelRect cur{x0, y0, x1 - x0, y1 - y0};
    // A band right under the last, overlapping or touching it across, joins it.
    if (!rects.empty()) {
      PixelRect& last = rects.back();
      // With bands of 8, columns 10-19 above columns 20-29 touch at 20 and become one rectangle 20
      // wide and 16 high. An unchanged band between them breaks the join.
      if (last.y + last.h == y0 && x0 <= last.x + last.w && last.x <= x1) {
        const int l = std::min(last.x, x0), r = std::max(last.x + last.w, x1);
        last = {l, last.y, r - l, y1 - last.y};
        continue;
      }
    }
    rects.push_back(cur);
  }
  return rects;
}

std::string KittyDelete(int id) { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\"; }

}  // namespace pc89

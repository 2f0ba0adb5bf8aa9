/*
 * Turns a frame of palette indices into the escape strings that draw it, keeping nothing between
 * calls. The sixel encoder works on the indices directly, painting each band of rows once per
 * colour found in it. The kitty image and update encoders differ only in the keys and rectangle
 * they give to one shared routine, which expands the pixels to RGB, compresses them, writes them
 * in base64 and cuts that into chunks. The caller's id ties an update or a deletion to the image
 * sent earlier.
 */
#include "platform/frontends/terminal/pixel_protocols.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/machine/video.h"

namespace pc89 {

namespace {
// Sixel colours are percentages: rounded, so that AA comes back as AA.
int Percent(uint8_t v) { return (v * 100 + 127) / 255; }
}  // namespace

std::string EncodeSixel(const Frame& f) {
  std::string s = "\x1bP0;1;0q\"1;1;" + std::to_string(f.width) + ";" + std::to_string(f.height);
  std::array<bool, 16> used{};
  // Colours that never occur get neither a palette definition nor a pass over the bands. The mask
  // keeps the index inside the sixteen entries.
  for (const uint8_t p : f.pixels) used[p & 15] = true;
  for (int i = 0; i < 16; ++i) {
    if (!used[static_cast<size_t>(i)]) continue;
    const Rgb c = kCgaPalette[static_cast<size_t>(i)];
    // Appended, not "#" + ...: GCC 12 at -O3 warns falsely on that (-Wrestrict).
    s.append(1, '#').append(std::to_string(i) + ";2;" + std::to_string(Percent(c.r)) + ";" + std::to_string(Percent(c.g)) +
         ";" + std::to_string(Percent(c.b)));
  }
  std::vector<uint8_t> bits(static_cast<size_t>(f.width));
  // A sixel character covers six rows, so the last band may be short: at height 200 it starts at
  // row 198 and only bits 0 and 1 can be set.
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
      // Empty columns at the right end need no output. The scan stops above zero because `any` has
      // shown that some column is set.
      int end = f.width;
      while (end > 0 && bits[static_cast<size_t>(end - 1)] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)]) ++run;
        // Six bits give 0 to 63, so the characters run from '?' to '~'. A column with rows 0 and 2
        // set has bits 5 and becomes 'D'.
        const char ch = static_cast<char>('?' + bits[static_cast<size_t>(x)]);
        // A repeat count pays from four on: "!4D" is three characters instead of four, while "!3D"
        // would save nothing.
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
    // Bytes past the end count as zero here and show as '=' below: the single byte 0x4D gives
    // "TQ==".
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
    // Rows are read straight from the pixel array, so the rectangle has to lie within the frame.
    const uint8_t* p = &f.pixels[static_cast<size_t>(row) * f.width + x];
    for (int i = 0; i < w; ++i, out += 3) {
      const Rgb c = kCgaPalette[p[i] & 15];
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
    }
  }
  uLongf packed_len = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(packed_len);
  // On entry packed_len is the room available, on success the bytes used, which is why Base64
  // takes it and not packed.size(). Level 1 favours speed. A failure yields an empty string, so
  // nothing is drawn.
  if (compress2(packed.data(), &packed_len, rgb.data(), static_cast<uLong>(rgb.size()), 1) != Z_OK) return {};
  const std::string data = Base64(packed.data(), packed_len);
  std::string s;
  constexpr size_t kChunk = 4096;
  // Only the first chunk carries the keys, and m=1 announces that another follows: 5000 characters
  // go as 4096 with m=1, then 904 with m=0. The chunk size is a multiple of four, so no base64
  // group is split.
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
  return KittyPayload(f, 0, 0, f.width, f.height,
                      "a=T,q=2,C=1,f=24,o=z,i=" + std::to_string(id) + ",p=1,s=" + std::to_string(f.width) +
                          ",v=" + std::to_string(f.height));
}

std::string EncodeKittyUpdate(const Frame& f, int id, const Rect& r) {
  // Frame 1 is the image itself: its pixels in the rectangle replaced.
  return KittyPayload(f, r.x, r.y, r.w, r.h,
                      "a=f,r=1,X=1,q=2,f=24,o=z,i=" + std::to_string(id) + ",x=" + std::to_string(r.x) +
                          ",y=" + std::to_string(r.y) + ",s=" + std::to_string(r.w) + ",v=" + std::to_string(r.h));
}

std::string KittyDelete(int id) { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\"; }

}  // namespace pc89

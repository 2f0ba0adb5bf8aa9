#include "platform/frontends/terminal/pixel_protocols.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/machine/video.h"

namespace pc89 {

namespace {
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kDa1Query = "\x1b[c";
const std::string kProbe = std::string(kKittyQuery) + std::string(kDa1Query);
}  // namespace

std::string_view PixelProbeQuery() { return kProbe; }

PixelProtocol PixelProbe::Protocol() const {
  if (kitty) return PixelProtocol::kKitty;
  if (sixel) return PixelProtocol::kSixel;
  return PixelProtocol::kNone;
}

bool ParseDa1(std::string_view r, bool& sixel) {
  sixel = false;
  if (r.size() < 4 || r.substr(0, 3) != "\x1b[?" || r.back() != 'c') return false;
  const std::string_view params = r.substr(3, r.size() - 4);
  int value = -1;
  for (const char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 100000) return false;
    } else if (c == ';') {
      if (value == 4) sixel = true;
      value = -1;
    } else {
      return false;
    }
  }
  if (value == 4) sixel = true;
  return true;
}

void TakeProbeReplies(std::string& in, PixelProbe& probe) {
  std::string rest;
  size_t i = 0;
  while (i < in.size()) {
    if (in.compare(i, 3, "\x1b_G") == 0) {
      const size_t end = in.find("\x1b\\", i);
      if (end == std::string::npos) break;  // the rest has yet to come
      const std::string_view body(in.data() + i + 3, end - i - 3);
      const size_t semi = body.find(';');
      if (semi != std::string_view::npos && body.substr(semi + 1) == "OK") {
        // Our query's id among the keys before the message.
        std::string_view keys = body.substr(0, semi);
        size_t pos = 0;
        while (pos <= keys.size()) {
          const size_t comma = std::min(keys.find(',', pos), keys.size());
          if (keys.substr(pos, comma - pos) == "i=31") probe.kitty = true;
          pos = comma + 1;
        }
      }
      i = end + 2;
      continue;
    }
    if (in.compare(i, 3, "\x1b[?") == 0) {
      size_t j = i + 3;
      while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) ++j;
      if (j >= in.size()) break;
      bool sixel = false;
      if (in[j] == 'c' && ParseDa1(std::string_view(in.data() + i, j - i + 1), sixel)) {
        probe.sixel = sixel;
        probe.done = true;
        i = j + 1;
        continue;
      }
    }
    rest.push_back(in[i++]);
  }
  rest.append(in, i, std::string::npos);
  in.swap(rest);
}

void FitPicture(int width, int height, int& w, int& h) {
  w = std::min(width, height * 4 / 3);
  h = w * 3 / 4;
  if (w < 1 || h < 1) w = h = 1;
}

void Prescale(const Frame& in, int width, int height, Frame& out) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  std::vector<int> xs(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) xs[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * in.width / width);
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * in.height / height);
    const uint8_t* src = &in.pixels[static_cast<size_t>(sy) * in.width];
    uint8_t* dst = &out.pixels[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) dst[x] = src[xs[static_cast<size_t>(x)]];
  }
}

std::string EncodeSixel(const Frame& f) {
  std::string s = "\x1bP0;1;0q\"1;1;" + std::to_string(f.width) + ";" + std::to_string(f.height);
  std::array<bool, 16> used{};
  for (const uint8_t p : f.pixels) used[p & 15] = true;
  for (int i = 0; i < 16; ++i) {
    if (!used[static_cast<size_t>(i)]) continue;
    const Rgb c = kCgaPalette[static_cast<size_t>(i)];
    // Appended, not "#" + ...: GCC 12 at -O3 warns falsely on that (-Wrestrict).
    s.append(1, '#').append(std::to_string(i) + ";2;" + std::to_string(c.r * 100 / 255) + ";" + std::to_string(c.g * 100 / 255) +
         ";" + std::to_string(c.b * 100 / 255));
  }
  std::vector<uint8_t> bits(static_cast<size_t>(f.width));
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
      int end = f.width;
      while (end > 0 && bits[static_cast<size_t>(end - 1)] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)]) ++run;
        const char ch = static_cast<char>('?' + bits[static_cast<size_t>(x)]);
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
    const uint32_t v = static_cast<uint32_t>(data[i]) << 16 | (i + 1 < n ? data[i + 1] << 8 : 0) | (i + 2 < n ? data[i + 2] : 0);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < n ? kAlphabet[v >> 6 & 63] : '=';
    out += i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  return out;
}
}  // namespace

std::string EncodeKitty(const Frame& f, int id) {
  std::vector<uint8_t> rgb(f.pixels.size() * 3);
  for (size_t i = 0; i < f.pixels.size(); ++i) {
    const Rgb c = kCgaPalette[f.pixels[i] & 15];
    rgb[3 * i] = c.r, rgb[3 * i + 1] = c.g, rgb[3 * i + 2] = c.b;
  }
  uLongf packed_len = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(packed_len);
  if (compress2(packed.data(), &packed_len, rgb.data(), static_cast<uLong>(rgb.size()), 1) != Z_OK) return {};
  const std::string data = Base64(packed.data(), packed_len);
  std::string s;
  constexpr size_t kChunk = 4096;
  for (size_t pos = 0; pos < data.size() || pos == 0; pos += kChunk) {
    const bool more = pos + kChunk < data.size();
    s += "\x1b_G";
    if (pos == 0)
      s += "a=T,q=2,C=1,f=24,o=z,i=" + std::to_string(id) + ",p=1,s=" + std::to_string(f.width) +
           ",v=" + std::to_string(f.height) + ",";
    s += more ? "m=1;" : "m=0;";
    s.append(data, pos, kChunk);
    s += "\x1b\\";
    if (data.empty()) break;
  }
  return s;
}

std::string KittyDelete(int id) { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\"; }

}  // namespace pc89

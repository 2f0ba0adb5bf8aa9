/*
 * Converts text between UTF-8 and code page 437 with a single table indexed by code, plus a
 * reverse map built from it. Utf8ToCp437 walks its input with DecodeUtf8 and looks up each
 * character beyond ASCII with UnicodeToCp437; Cp437ToUtf8 goes the other way, from the table
 * through AppendUtf8. DecodeUtf8 reports bad bytes by returning 0, so a loop built on it must step
 * forward by itself in that case or it would never end.
 */
#include "platform/charset/cp437.h"

#include <unordered_map>

namespace pc89 {

// The position is the code, eight to a row, so the row that begins with U+00C7 is 0x80. U+0020
// stands at both 0 and 32, which the reverse map has to settle.
const char32_t kCp437ToUnicode[256] = {
    U'\x0020', U'\x263A', U'\x263B', U'\x2665', U'\x2666', U'\x2663', U'\x2660', U'\x2022',
    U'\x25D8', U'\x25CB', U'\x25D9', U'\x2642', U'\x2640', U'\x266A', U'\x266B', U'\x263C',
    U'\x25BA', U'\x25C4', U'\x2195', U'\x203C', U'\x00B6', U'\x00A7', U'\x25AC', U'\x21A8',
    U'\x2191', U'\x2193', U'\x2192', U'\x2190', U'\x221F', U'\x2194', U'\x25B2', U'\x25BC',
    U'\x0020', U'\x0021', U'\x0022', U'\x0023', U'\x0024', U'\x0025', U'\x0026', U'\x0027',
    U'\x0028', U'\x0029', U'\x002A', U'\x002B', U'\x002C', U'\x002D', U'\x002E', U'\x002F',
    U'\x0030', U'\x0031', U'\x0032', U'\x0033', U'\x0034', U'\x0035', U'\x0036', U'\x0037',
    U'\x0038', U'\x0039', U'\x003A', U'\x003B', U'\x003C', U'\x003D', U'\x003E', U'\x003F',
    U'\x0040', U'\x0041', U'\x0042', U'\x0043', U'\x0044', U'\x0045', U'\x0046', U'\x0047',
    U'\x0048', U'\x0049', U'\x004A', U'\x004B', U'\x004C', U'\x004D', U'\x004E', U'\x004F',
    U'\x0050', U'\x0051', U'\x0052', U'\x0053', U'\x0054', U'\x0055', U'\x0056', U'\x0057',
    U'\x0058', U'\x0059', U'\x005A', U'\x005B', U'\x005C', U'\x005D', U'\x005E', U'\x005F',
    U'\x0060', U'\x0061', U'\x0062', U'\x0063', U'\x0064', U'\x0065', U'\x0066', U'\x0067',
    U'\x0068', U'\x0069', U'\x006A', U'\x006B', U'\x006C', U'\x006D', U'\x006E', U'\x006F',
    U'\x0070', U'\x0071', U'\x0072', U'\x0073', U'\x0074', U'\x0075', U'\x0076', U'\x0077',
    U'\x0078', U'\x0079', U'\x007A', U'\x007B', U'\x007C', U'\x007D', U'\x007E', U'\x2302',
    U'\x00C7', U'\x00FC', U'\x00E9', U'\x00E2', U'\x00E4', U'\x00E0', U'\x00E5', U'\x00E7',
    U'\x00EA', U'\x00EB', U'\x00E8', U'\x00EF', U'\x00EE', U'\x00EC', U'\x00C4', U'\x00C5',
    U'\x00C9', U'\x00E6', U'\x00C6', U'\x00F4', U'\x00F6', U'\x00F2', U'\x00FB', U'\x00F9',
    U'\x00FF', U'\x00D6', U'\x00DC', U'\x00A2', U'\x00A3', U'\x00A5', U'\x20A7', U'\x0192',
    U'\x00E1', U'\x00ED', U'\x00F3', U'\x00FA', U'\x00F1', U'\x00D1', U'\x00AA', U'\x00BA',
    U'\x00BF', U'\x2310', U'\x00AC', U'\x00BD', U'\x00BC', U'\x00A1', U'\x00AB', U'\x00BB',
    U'\x2591', U'\x2592', U'\x2593', U'\x2502', U'\x2524', U'\x2561', U'\x2562', U'\x2556',
    U'\x2555', U'\x2563', U'\x2551', U'\x2557', U'\x255D', U'\x255C', U'\x255B', U'\x2510',
    U'\x2514', U'\x2534', U'\x252C', U'\x251C', U'\x2500', U'\x253C', U'\x255E', U'\x255F',
    U'\x255A', U'\x2554', U'\x2569', U'\x2566', U'\x2560', U'\x2550', U'\x256C', U'\x2567',
    U'\x2568', U'\x2564', U'\x2565', U'\x2559', U'\x2558', U'\x2552', U'\x2553', U'\x256B',
    U'\x256A', U'\x2518', U'\x250C', U'\x2588', U'\x2584', U'\x258C', U'\x2590', U'\x2580',
    U'\x03B1', U'\x00DF', U'\x0393', U'\x03C0', U'\x03A3', U'\x03C3', U'\x00B5', U'\x03C4',
    U'\x03A6', U'\x0398', U'\x03A9', U'\x03B4', U'\x221E', U'\x03C6', U'\x03B5', U'\x2229',
    U'\x2261', U'\x00B1', U'\x2265', U'\x2264', U'\x2320', U'\x2321', U'\x00F7', U'\x2248',
    U'\x00B0', U'\x2219', U'\x00B7', U'\x221A', U'\x207F', U'\x00B2', U'\x25A0', U'\x00A0',
};

int UnicodeToCp437(char32_t c) {
  // 0x7F stays out of this range because code 127 is the glyph U+2302; U+007F and the controls
  // below 0x20 are not in the table and give -1.
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  // Built once, at the first lookup that gets past the ASCII test.
  static const std::unordered_map<char32_t, int> reverse = [] {
    std::unordered_map<char32_t, int> r;
    // Counting down lets the lowest code win where a character stands twice, so the blank ends up
    // at 0 and the next line moves it to 32.
    for (int i = 255; i >= 0; --i) r[kCp437ToUnicode[i]] = i;
    r[U' '] = 0x20;
    r[U'\u00A0'] = 0xFF;
    return r;
  }();
  const auto it = reverse.find(c);
  return it == reverse.end() ? -1 : it->second;
}

size_t DecodeUtf8(std::string_view s, size_t i, char32_t& out) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n;
  // least is the smallest code point that needs n bytes; a smaller result means an overlong form.
  char32_t c, least;
  if (b < 0x80) { out = b; return 1; }
  if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; least = 0x80; }
  else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; least = 0x800; }
  else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; least = 0x10000; }
  else return 0;
  // Must come before the loop, which reads up to s[i + n - 1].
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits: E2 94 82 gives 2, then 0x94, then 0x2502, which is code
    // 0xB3.
    c = (c << 6) | (cb & 0x3F);
  }
  // An overlong form would let one character pass for another ("\xC0\xAF" for "/").
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return n;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  // Enough for the whole result, as each byte written uses up at least one byte of input.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    const size_t n = DecodeUtf8(utf8, i, c);
    if (n == 0) {
      // Only this one byte is passed through; decoding starts afresh at the next.
      out.push_back(utf8[i]);
      ++i;
      continue;
    }
    i += n;
    // ASCII skips the lookup so that controls such as CR or BEL survive; UnicodeToCp437 would give
    // -1 for them and they would turn into '?'.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const int code = UnicodeToCp437(c);
    out.push_back(static_cast<char>(code < 0 ? '?' : code));
  }
  return out;
}

// The caller must pass a valid code point, since surrogates and values beyond U+10FFFF are not
// refused here.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Cp437ToUtf8(uint8_t code) {
  std::string s;
  // Codes below 32 come out as glyphs, not controls: 10 gives U+25D9.
  AppendUtf8(s, kCp437ToUnicode[code]);
  return s;
}

}  // namespace pc89

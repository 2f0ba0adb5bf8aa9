// Code page 437, the PC's character set, and its mapping to Unicode: string
// literals in the source are UTF-8 and reach video memory as CP437; front-ends
// show CP437 cells as Unicode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc89 {

// The Unicode character of each CP437 code; 0 shows as a blank, 1-31 and 127
// as their glyphs.
extern const char32_t kCp437ToUnicode[256];

// The CP437 code of a Unicode character, or -1 when CP437 has none.
int UnicodeToCp437(char32_t c);

// UTF-8 text to CP437 bytes; characters CP437 lacks become '?'. Bytes that are
// not valid UTF-8 are taken as CP437 already.
std::string Utf8ToCp437(std::string_view utf8);

// The length of the UTF-8 character at s[i] (i < s.size()), with its code
// point in `out`; 0 when the bytes there are not valid UTF-8 (cut short, an
// overlong form, a surrogate, beyond U+10FFFF).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& out);

// One CP437 code as UTF-8.
std::string Cp437ToUtf8(uint8_t code);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace pc89

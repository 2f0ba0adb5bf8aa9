// The CP437 glyphs as the terminal shows them.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

#include "platform/charset/cp437.h"

namespace pc89 {
namespace {

TEST(Cp437Glyphs, SpotChecks) {
  const struct {
    uint8_t code;
    char32_t want;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x0D, U'\u266A'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {'A', U'A'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0xA2, U'\u00F3'}, {0xA4, U'\u00F1'}, {0xA8, U'\u00BF'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(kCp437ToUnicode[c.code], c.want) << "code " << int(c.code);
}

TEST(Cp437Glyphs, EveryGlyphTakesOneTerminalCell) {
  // A glyph of two cells, or none, would shift the rest of the row.
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(kCp437ToUnicode[code])), 1) << "code " << code;
}

}  // namespace
}  // namespace pc89

// What a message shows of text it refuses: never a byte a terminal acts on,
// never more than 40 characters, a character never cut in two.
#include "platform/charset/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace pc89 {
namespace {

TEST(QuoteForMessage, EscapesControlsAndCutsAtFortyCharacters) {
  const std::string forty(40, 'a');
  struct Row {
    const char* what;
    std::string in, out;
  } rows[] = {
      {"plain", "fly", "fly"},
      {"a title-setting escape", "fl\x1b]2;PWN\x07y", "fl\\e]2;PWN\\x07y"},
      {"line breaks and tabs", "a\nb\r\tc", "a\\nb\\r\\tc"},
      {"DEL and a C1 control in UTF-8", "a\x7f" "b\xc2\x9b" "c", "a\\x7fb\\u009bc"},
      {"a bidirectional override", "abc\xe2\x80\xae" "def", "abc\\u202edef"},
      {"bytes that are not UTF-8", "a\xff\xc3", "a\\xff\\xc3"},
      {"letters of other scripts stay", "año ¿qué?", "año ¿qué?"},
      {"forty characters: whole", forty, forty},
      {"forty-one: cut", forty + "b", forty + "..."},
      {"cut at a character, not a byte", std::string(39, 'a') + "ññ", std::string(39, 'a') + "ñ..."},
      {"an escape counts as one character", std::string(39, 'a') + "\x1b\x1b", std::string(39, 'a') + "\\e..."},
      {"30,000 characters", std::string(30000, 'A'), std::string(40, 'A') + "..."},
  };
  for (const Row& r : rows) EXPECT_EQ(QuoteForMessage(r.in), r.out) << r.what;
  // A path is shown whole, only escaped.
  EXPECT_EQ(QuoteForMessage("/tmp/" + std::string(100, 'x') + "\x1b", std::string::npos),
            "/tmp/" + std::string(100, 'x') + "\\e");
}

}  // namespace
}  // namespace pc89

// How a message shows text it refuses (a program's name, an option's value,
// a piece of a key script, a path): on one line, harmless to a terminal, and
// short. Control characters (C0, DEL, C1) and the bidirectional overrides are
// shown escaped (\e, \n, \x07, \u009b, \u202e), a byte that is not UTF-8 as
// \xNN, and after `max_chars` characters the rest is "...".
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pc89 {

inline constexpr size_t kQuoteChars = 40;

std::string QuoteForMessage(std::string_view text, size_t max_chars = kQuoteChars);

}  // namespace pc89

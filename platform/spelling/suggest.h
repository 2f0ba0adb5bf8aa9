// "Did you mean": the known name a mistyped one was most likely meant as.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc89 {

// The name of `known` closest to `typed`, ignoring case: one within two
// edits (an edit: a character added, dropped, changed, or two neighbours
// swapped), or the only one that `typed` begins (three characters at
// least). Empty when none is near or when two are equally near.
std::string Suggest(std::string_view typed, const std::vector<std::string>& known);

bool EqualIgnoringCase(std::string_view a, std::string_view b);

// ": did you mean NAME?" for a suggestion, else empty: for the end of a
// refusal.
std::string DidYouMean(std::string_view typed, const std::vector<std::string>& known);

}  // namespace pc89

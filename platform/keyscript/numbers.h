// The one grammar for numbers, in key scripts and on the command line
// (docs/platform.md): a whole number is decimal digits; a number of seconds
// (or a speed) is digits with, optionally, a point and one to six digits, to
// the microsecond. No sign, exponent, leading or trailing point, or blank.
#pragma once
#include <cstdint>
#include <string_view>

namespace pc89 {

// A whole number from 0 to `limit`.
bool ParseWholeNumber(std::string_view s, uint64_t limit, uint64_t& out);
// A number with at most six decimals, in millionths (2.5 is 2500000), from 0
// to `limit_millionths`.
bool ParseMillionths(std::string_view s, int64_t limit_millionths, int64_t& out);

}  // namespace pc89

/*
 * Reads decimal text with integer arithmetic alone, so nothing is rounded. The second parser
 * splits at the point and gives each side to the first. The result is written only on success.
 */
#include "platform/keyscript/numbers.h"

namespace pc89 {

bool ParseWholeNumber(std::string_view s, uint64_t limit, uint64_t& out) {
  // Beyond 19 digits the value could pass 2^64; no limit of ours is that big.
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > limit) return false;
  out = v;
  return true;
}

bool ParseMillionths(std::string_view s, int64_t limit_millionths, int64_t& out) {
  const size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  std::string_view fraction;
  if (dot != std::string_view::npos) {
    fraction = s.substr(dot + 1);
    if (fraction.empty() || fraction.size() > 6) return false;
  }
  uint64_t units = 0, part = 0;
  if (!ParseWholeNumber(whole, static_cast<uint64_t>(limit_millionths / 1'000'000), units)) return false;
  if (!fraction.empty() && !ParseWholeNumber(fraction, 999'999, part)) return false;
  // Pads the fraction to six digits: "2.5" has part 5, which five rounds turn into 500000, giving
  // 2500000.
  for (size_t i = fraction.size(); i < 6; ++i) part *= 10;
  const int64_t v = static_cast<int64_t>(units) * 1'000'000 + static_cast<int64_t>(part);
  // The bound on whole seconds is not enough: under a limit of 1500000, "1.6" passes it and fails
  // here.
  if (v > limit_millionths) return false;
  out = v;
  return true;
}

}  // namespace pc89

#include "platform/spelling/suggest.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace pc89 {

namespace {

constexpr size_t kMaxEdits = 2;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Edits from a to b, with two swapped neighbours one edit (a slip of two
// fingers is the commonest typo).
size_t Distance(const std::string& a, const std::string& b) {
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

std::string Suggest(std::string_view typed, const std::vector<std::string>& known) {
  // Anything longer is no slip of a known name, and the table stays small.
  if (typed.empty() || typed.size() > 64) return {};
  const std::string t = Lower(typed);
  std::string best;
  size_t best_distance = kMaxEdits + 1;
  bool tie = false;
  for (const std::string& name : known) {
    const std::string n = Lower(name);
    // Within two edits only when the rest is longer than what was changed:
    // "ab" is not a slip of "BS".
    if (n.size() > kMaxEdits + t.size() || t.size() > kMaxEdits + n.size()) continue;
    const size_t d = Distance(t, n);
    if (d > kMaxEdits || d >= t.size() || d > best_distance) continue;
    if (d == best_distance) {
      tie = tie || Lower(best) != n;
      continue;
    }
    best = name, best_distance = d, tie = false;
  }
  if (!best.empty()) return tie ? std::string() : best;
  if (t.size() < 3) return {};
  for (const std::string& name : known) {
    if (Lower(name).compare(0, t.size(), t) != 0) continue;
    if (!best.empty()) return {};
    best = name;
  }
  return best;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

std::string DidYouMean(std::string_view typed, const std::vector<std::string>& known) {
  const std::string s = Suggest(typed, known);
  return s.empty() ? std::string() : ": did you mean " + s + "?";
}

}  // namespace pc89

/*
 * Answers questions about front-ends from the one table that FrontendChoices returns, so that the
 * name check, the lists in messages and the making of a front-end agree.
 */
#include "platform/launch/frontend_choice.h"

#include <vector>

#include "platform/charset/quote.h"

namespace pc89 {

namespace {

const FrontendChoice* Find(std::string_view name) {
  size_t n = 0;
  const FrontendChoice* all = FrontendChoices(n);
  for (size_t i = 0; i < n; ++i)
    if (name == all[i].name) return &all[i];
  return nullptr;
}

}  // namespace

bool IsFrontendName(std::string_view name) { return Find(name) != nullptr; }

std::string FrontendNames(std::string_view except) {
  size_t n = 0;
  const FrontendChoice* all = FrontendChoices(n);
  std::vector<std::string_view> names;
  for (size_t i = 0; i < n; ++i)
    if (all[i].name != except) names.push_back(all[i].name);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // The last name gets " or ", earlier ones a comma: three names read "a, b or c", two read "a
    // or b", one stands alone.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

std::string UnknownFrontend(std::string_view shown_name) {
  return "unknown front-end '" + std::string(shown_name) + "': choose " + FrontendNames();
}

std::unique_ptr<Frontend> MakeFrontend(const std::string& name, const RunOptions& options, std::string& error) {
  // For a known name, a null result and its message come from the row's own function and pass
  // through unchanged.
  if (const FrontendChoice* choice = Find(name)) return choice->make(options, error);
  error = UnknownFrontend(QuoteForMessage(name));
  return nullptr;
}

LiveOptions LiveOptionsOf(const RunOptions& o) {
  return {.title = o.program, .speed = o.speed};
}

}  // namespace pc89

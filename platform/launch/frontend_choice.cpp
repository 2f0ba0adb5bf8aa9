#include "platform/launch/frontend_choice.h"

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

std::string FrontendNames() {
  size_t n = 0;
  const FrontendChoice* all = FrontendChoices(n);
  std::string names;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) names += i + 1 == n ? " or " : ", ";
    names += all[i].name;
  }
  return names;
}

std::string UnknownFrontend(std::string_view shown_name) {
  return "unknown front-end '" + std::string(shown_name) + "': choose " + FrontendNames();
}

std::unique_ptr<Frontend> MakeFrontend(const std::string& name, const RunOptions& options, std::string& error) {
  if (const FrontendChoice* choice = Find(name)) return choice->make(options, error);
  error = UnknownFrontend(QuoteForMessage(name));
  return nullptr;
}

LiveOptions LiveOptionsOf(const RunOptions& o) {
  return {.title = o.program, .speed = o.speed};
}

}  // namespace pc89

// The front-ends of the browser build: the page only.
#include "platform/frontends/web/web_frontend.h"
#include "platform/launch/frontend_choice.h"

namespace pc89 {

namespace {
const FrontendChoice kChoices[] = {
    {"web", [](const RunOptions& o, std::string& e) { return MakeWebFrontend(LiveOptionsOf(o), e); }},
};
}  // namespace

const FrontendChoice* FrontendChoices(size_t& count) {
  count = 1;
  return kChoices;
}

std::string DefaultFrontend() { return "web"; }

}  // namespace pc89

// The front-ends of the browser build: the page only.
#include "platform/frontends/frontend.h"
#include "platform/frontends/web/web_frontend.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeFrontend(const std::string& name, const RunOptions& options, std::string& error) {
  if (name == "web") return MakeWebFrontend(options, error);
  error = "the browser build has only the web front-end, not '" + name + "'";
  return nullptr;
}

std::string DefaultFrontend() { return "web"; }

}  // namespace pc89

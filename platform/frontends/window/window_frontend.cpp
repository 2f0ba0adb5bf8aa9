#include "platform/frontends/window/window_frontend.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeWindowFrontend(const RunOptions&, std::string& error) {
  error = "the window front-end is not built yet; use --frontend headless";
  return nullptr;
}

}  // namespace pc89

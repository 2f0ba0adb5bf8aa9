#include "platform/frontends/sdl_module.h"
#include "platform/frontends/window/window_frontend.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeWindowFrontend(const RunOptions& options, std::string& error) {
  return LoadWindowFrontend(options, error);
}

}  // namespace pc89

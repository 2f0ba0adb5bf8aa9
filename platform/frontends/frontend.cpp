#include "platform/frontends/frontend.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/frontends/headless/headless_frontend.h"
#include "platform/frontends/terminal/terminal_frontend.h"
#include "platform/frontends/window/window_frontend.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeFrontend(const std::string& name, const RunOptions& options, std::string& error) {
  if (name == "headless") return MakeHeadlessFrontend(options, error);
  if (name == "terminal") return MakeTerminalFrontend(options, error);
  if (name == "window") return MakeWindowFrontend(options, error);
  error = "unknown front-end '" + name + "': choose terminal, window or headless";
  return nullptr;
}

std::string DefaultFrontend() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return "terminal";
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display && *display) || (wayland && *wayland)) return "window";
  return "terminal";
}

}  // namespace pc89

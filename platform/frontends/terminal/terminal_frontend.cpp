#include "platform/frontends/terminal/terminal_frontend.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeTerminalFrontend(const RunOptions&, std::string& error) {
  error = "the terminal front-end is not built yet; use --frontend headless";
  return nullptr;
}

}  // namespace pc89

// The terminal front-end: the PC's screen and keyboard in the terminal.
#pragma once
#include <memory>
#include <string>

#include "platform/frontends/frontend.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeTerminalFrontend(const RunOptions& options, std::string& error);

}  // namespace pc89

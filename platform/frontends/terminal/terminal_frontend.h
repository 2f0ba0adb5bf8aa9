// The terminal front-end: the PC's screen and keyboard in the terminal.
#pragma once
#include <memory>
#include <string>

#include "platform/frontends/frontend.h"

namespace pc89 {

// Null, with the reason, when standard input or output is no terminal.
std::unique_ptr<Frontend> MakeTerminalFrontend(const LiveOptions& options, std::string& error);

}  // namespace pc89

// The browser front-end: the machine runs inside the page's WebAssembly
// module. The page keeps the key queue and the sound; this side hands it
// frames and tone changes, takes its keys, and sleeps through the page
// (asyncify) whenever the program waits, so the page stays live.
#pragma once
#include <memory>
#include <string>

#include "platform/frontends/frontend.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeWebFrontend(const LiveOptions& options, std::string& error);

}  // namespace pc89

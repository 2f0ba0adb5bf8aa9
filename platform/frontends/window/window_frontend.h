// The window front-end: the CGA picture in a desktop window, with sound.
#pragma once
#include <memory>
#include <string>

#include "platform/frontends/frontend.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeWindowFrontend(const RunOptions& options, std::string& error);

}  // namespace pc89

// The window front-end: the CGA picture in a desktop window, with sound.
#pragma once
#include <memory>
#include <string>

#include "platform/frontends/frontend.h"

namespace pc89 {

// Loads the SDL2 module the first time; null with a message when it cannot.
std::unique_ptr<Frontend> MakeWindowFrontend(const RunOptions& options, std::string& error);
// The front-end itself, inside the SDL2 module.
std::unique_ptr<Frontend> MakeSdlWindowFrontend(const RunOptions& options, std::string& error);

}  // namespace pc89

// The window front-end: the CGA picture in a desktop window, with sound.
#pragma once
#include <memory>
#include <string>

#include "platform/frontends/frontend.h"

namespace pc89 {

// Loads the SDL2 module the first time; null with a message when it cannot.
std::unique_ptr<Frontend> MakeWindowFrontend(const LiveOptions& options, std::string& error);
// The front-end itself, inside the SDL2 module.
std::unique_ptr<Frontend> MakeSdlWindowFrontend(const LiveOptions& options, std::string& error);

// What the SDL2 module exports for it, by this name (platform/sdl/sdl_module.h).
extern "C" {
using MakeWindowFrontendFn = Frontend* (*)(const LiveOptions* options, std::string* error);
}
inline constexpr const char* kWindowFrontendSymbol = "pc89_sdl_make_window_frontend";

}  // namespace pc89

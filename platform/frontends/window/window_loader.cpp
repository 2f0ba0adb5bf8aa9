/*
 * Looks up the window's maker in the SDL2 module and calls it.
 */
#include "platform/frontends/window/window_frontend.h"
#include "platform/sdl/sdl_module.h"

namespace pc89 {

std::unique_ptr<Frontend> MakeWindowFrontend(const LiveOptions& options, std::string& error) {
  auto make = reinterpret_cast<MakeWindowFrontendFn>(SdlModuleSymbol(kWindowFrontendSymbol, error));
  if (!make) return nullptr;
  // The maker released its object, so ownership is taken here.
  return std::unique_ptr<Frontend>(make(&options, &error));
}

}  // namespace pc89

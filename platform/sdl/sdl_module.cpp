/*
 * Forwards to ModuleSymbol with the SDL2 module's file name and description filled in.
 */
#include "platform/sdl/sdl_module.h"

#include "platform/host/modules.h"

namespace pc89 {

void* SdlModuleSymbol(const char* name, std::string& error) {
  return ModuleSymbol("libpc89_sdl.so", "the SDL2 module", name, error);
}

}  // namespace pc89

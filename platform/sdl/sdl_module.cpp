#include "platform/sdl/sdl_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace pc89 {

namespace {

// The module where the build put it; else beside the executable.
void* OpenModule(std::string& error) {
  if (void* h = dlopen(PC89_SDL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)) return h;
  const std::string built_error = dlerror();
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string beside(exe, static_cast<size_t>(n));
    beside = beside.substr(0, beside.rfind('/') + 1) + PC89_SDL_MODULE_NAME;
    if (void* h = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
  }
  error = "cannot load " PC89_SDL_MODULE_NAME " (" + built_error + "); rebuild with 'make build'";
  return nullptr;
}

}  // namespace

void* SdlModuleSymbol(const char* name, std::string& error) {
  void* module = OpenModule(error);  // a second dlopen only counts up
  if (!module) return nullptr;
  void* sym = dlsym(module, name);
  if (!sym) error = std::string("the SDL2 module lacks ") + name + "; rebuild with 'make build'";
  return sym;
}

}  // namespace pc89

// pc89's own modules: shared objects loaded the first time a part of pc89
// that needs their libraries runs (the window and the sound device with
// SDL2, the pictures with libpng and giflib), so that a program that needs
// none of them starts as a small one. They are found in folders relative to
// the running executable, never by a path of the build, so an installed tree
// works wherever it is moved.
#pragma once
#include <string>

namespace pc89 {

// The function `name` that module `file` (as "libpc89_sdl.so") exports,
// loading the module the first time; null, with the reason and what to do
// in `error`, when the module or the name is missing. `what` names the
// module in that message ("the SDL2 module").
void* ModuleSymbol(const char* file, const char* what, const char* name, std::string& error);

}  // namespace pc89

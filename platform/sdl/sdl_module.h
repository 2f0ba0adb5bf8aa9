// The window front-end and the sound device live in a module of their own,
// linked with SDL2, and loaded the first time one of them is needed: a
// program in the terminal that has not sounded never loads SDL2 and the
// dozens of libraries behind it, so it starts and stays small. Each of the
// two declares the entry it exports; this finds it.
#pragma once
#include <string>

namespace pc89 {

// The module's exported function `name`, loading the module the first time;
// null, with the reason in `error`, when the module or the name is missing.
void* SdlModuleSymbol(const char* name, std::string& error);

}  // namespace pc89

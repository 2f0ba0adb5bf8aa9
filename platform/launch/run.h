// Runs one program on a fresh machine in a front-end, from the start-up of
// the run time to the front-end's end, and gives its exit status.
#pragma once
#include <string>

#include "platform/launch/options.h"

namespace pc89 {

using ProgramMain = void (*)();

int RunProgram(ProgramMain main, const RunOptions& options);

// Prints `text` (the help, the version, the list of programs) on standard
// output: 0, or 1 with a message naming the fault when it could not be
// written (a full disk, a closed pipe). `who` starts the message.
int PrintInfo(const std::string& text, const char* who = "pc89");

// The entry of a plain program executable: no arguments (but --help); the
// front-end from PC89_FRONTEND or the default.
int RunStandalone(const char* name, ProgramMain main, int argc, char** argv);

}  // namespace pc89

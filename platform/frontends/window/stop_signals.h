// The signals that end a window's run from outside (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT), caught while the window is open: each is noted and made
// readable on a pipe that the window's wait watches, so that the run ends
// with 128 + N once its outputs are complete. A second one while the run is
// still ending ends the process at once. SIGPIPE is ignored meanwhile: a
// display that went away is then a failed write, not a kill. SDL's own
// handlers, which would make SIGINT and SIGTERM a closed window, stay off.
// A signal ignored when the window opens (nohup, a shell's background job)
// stays ignored.
//
// The handlers need state of their own, outside any object; only one window
// runs at a time.
#pragma once
#include <string>

namespace pc89::stop_signals {

// Installs the handlers; false, with the reason in `error`.
bool Catch(std::string& error);
// Puts the handlers found back.
void Release();
// Readable once a signal has come (and until Drain).
int Fd();
// Empties the pipe.
void Drain();
// The first signal that came, or 0.
int Taken();

}  // namespace pc89::stop_signals

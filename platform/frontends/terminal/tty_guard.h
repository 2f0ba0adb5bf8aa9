// Gives the terminal back whatever ends the process: a stop signal's forced
// end (the host's catcher, platform/host/stop_signals.h, calls us), a crash
// (SIGSEGV, SIGABRT, ...), a stop (SIGTSTP), or an exit that skipped the
// front-end's own clean-up. Signal handlers can reach nothing but
// globals, so this module keeps the one piece of global state the terminal
// front-end has: the tty settings we found, the bytes that undo our screen
// modes, and where the emulated screen is, so that even a crash leaves the
// last screen in the scrollback. Everything a handler touches is set up
// before the handlers are installed and only read by them.
#pragma once
#include <termios.h>

#include <cstdint>
#include <string>

#include "platform/frontends/terminal/palette.h"

namespace pc89::tty_guard {

struct Setup {
  int fd = 1;                      // the terminal
  termios shell_mode{};            // its settings as we found them
  std::string leave;               // undoes our screen modes (normal screen, cursor, colours)
  const uint8_t* memory = nullptr; // the emulated machine's memory, for the last screen
  SgrStyle style = SgrStyle::kNone;
};

// False when `fd` is our controlling terminal and another process group is
// in its foreground: changing its settings would stop us (SIGTTOU).
bool InForeground(int fd);
// Installs the handlers. A resize or a continue wakes the front-end's sleep
// through the stop signals' pipe (StopSignals::WakeFd), which must exist.
bool Install(const Setup& setup, std::string& error);
// The settings and screen modes to go back to after a stop (SIGTSTP).
void SetProgramMode(const termios& mode, const std::string& enter);
// The leave sequence and colours once the screen library has set up more.
void SetLeave(const std::string& leave, SgrStyle style);
enum Event : unsigned { kResized = 1, kContinued = 2 };
// The events since the last call.
unsigned TakeEvents();
// Puts the handlers back as they were; the terminal is the caller's again.
void Uninstall();

}  // namespace pc89::tty_guard

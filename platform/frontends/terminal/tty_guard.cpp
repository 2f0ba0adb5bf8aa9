#include "platform/frontends/terminal/tty_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/frontends/terminal/screen_cells.h"
#include "platform/host/stop_signals.h"
#include "platform/machine/memory.h"

namespace pc89::tty_guard {

namespace {

// The global state the handlers need (see the header for why it exists).
struct State {
  Setup setup;
  termios program_mode{};
  std::string enter;
  // Atomics, lock-free: a signal may land on any thread, the sound's too.
  std::atomic<int> active{0};
  std::atomic<unsigned> events{0};
  bool installed = false, atexit_done = false;
  struct sigaction old[32];
};
State g;

// Scratch for the last screen, written from a handler without allocating.
TermCell g_cells[kTextCols * kTextRows];
char g_text[160 * 1024];

// The stop signals are the host's one catcher's (platform/host/stop_signals.h);
// a forced end there gives the terminal back through RestoreAtForcedEnd.
constexpr int kDeferred[] = {SIGWINCH, SIGCONT};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// The terminal as we found it, and the last screen left in it; safe in a
// signal handler.
void RestoreFromHandler(bool print_screen) {
  if (!g.active.exchange(0)) return;
  const int fd = g.setup.fd;
  WriteAll(fd, g.setup.leave.data(), g.setup.leave.size());
  tcsetattr(fd, TCSADRAIN, &g.setup.shell_mode);
  const uint8_t* mem = g.setup.memory;
  if (print_screen && mem) {
    const uint8_t mode = mem[bda::kVideoMode];
    if (mode <= 3 || mode == 7) {
      const bool blink = (mem[bda::kModeSelect] & bda::kBlinkBit) != 0;
      TextCells(mem + kVramBase, blink, true, g_cells);
      const size_t n = FormatScrollback(g_cells, kTextCols, kTextRows, g.setup.style, g_text, sizeof g_text);
      WriteAll(fd, g_text, n);
    }
  }
}

void OnDeferred(int sig) {
  g.events |= sig == SIGWINCH ? kResized : kContinued;
  StopSignals::Wake();
}

void RestoreAtForcedEnd() { RestoreFromHandler(true); }

void OnFatal(int sig) {
  RestoreFromHandler(true);
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStop(int) {
  const int saved = errno;
  // Leave the terminal usable while we are stopped...
  const int fd = g.setup.fd;
  if (g.active) {
    WriteAll(fd, g.setup.leave.data(), g.setup.leave.size());
    tcsetattr(fd, TCSADRAIN, &g.setup.shell_mode);
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // ...and take it again once continued; the front-end then redraws.
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (g.active) {
    tcsetattr(fd, TCSADRAIN, &g.program_mode);
    WriteAll(fd, g.enter.data(), g.enter.size());
  }
  g.events |= kContinued;
  StopSignals::Wake();
  errno = saved;
}

void AtExit() {
  // An exit that skipped the front-end's clean-up.
  RestoreFromHandler(true);
}

void Handle(int sig, void (*fn)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, &g.old[sig]);
}

}  // namespace

bool InForeground(int fd) {
  const pid_t fg = tcgetpgrp(fd);
  return fg < 0 || fg == getpgrp();  // not our controlling terminal: no job control to stop us
}

bool Install(const Setup& setup, std::string& error) {
  if (StopSignals::WakeFd() < 0) {
    error = "cannot create a pipe for signals";
    return false;
  }
  g.setup = setup;
  g.program_mode = setup.shell_mode;
  g.events = 0;
  g.active = 1;
  g.installed = true;
  StopSignals::AtForcedEnd(RestoreAtForcedEnd);
  for (const int sig : kDeferred) Handle(sig, OnDeferred, SA_RESTART);
  for (const int sig : kFatal) Handle(sig, OnFatal, SA_RESETHAND | SA_NODEFER);
  Handle(SIGTSTP, OnStop, SA_RESTART | SA_NODEFER);
  if (!g.atexit_done) {
    std::atexit(AtExit);
    g.atexit_done = true;
  }
  return true;
}

void SetProgramMode(const termios& mode, const std::string& enter) {
  // Blocked while they change, so no handler sees them half-written.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  g.program_mode = mode;
  g.enter = enter;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void SetLeave(const std::string& leave, SgrStyle style) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  g.setup.leave = leave;
  g.setup.style = style;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

unsigned TakeEvents() { return g.events.exchange(0); }

void Uninstall() {
  if (!g.installed) return;
  g.installed = false;
  for (const int sig : kDeferred) sigaction(sig, &g.old[sig], nullptr);
  for (const int sig : kFatal) sigaction(sig, &g.old[sig], nullptr);
  sigaction(SIGTSTP, &g.old[SIGTSTP], nullptr);
  g.active = 0;
}

}  // namespace pc89::tty_guard

#include "platform/frontends/window/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace pc89::stop_signals {

namespace {

constexpr int kCaught[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

struct State {
  int pipe_r = -1, pipe_w = -1;
  std::atomic<int> taken{0};  // lock-free: the handler may run on any thread
  struct sigaction old[NSIG];
  struct sigaction old_pipe;
};
State g;

void OnSignal(int sig) {
  int none = 0;
  if (!g.taken.compare_exchange_strong(none, sig)) {
    // Asked again: the run is not getting to its end, so end here.
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
  }
  const int saved = errno;
  const char c = 1;
  [[maybe_unused]] const ssize_t ignored = write(g.pipe_w, &c, 1);
  errno = saved;
}

}  // namespace

bool Catch(std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot create a pipe for signals: ") + std::strerror(errno);
    return false;
  }
  g.pipe_r = fds[0];
  g.pipe_w = fds[1];
  g.taken = 0;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (const int sig : kCaught) {
    // One ignored on purpose stays so: nohup, or a shell's background job.
    sigaction(sig, nullptr, &g.old[sig]);
    if (g.old[sig].sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &g.old_pipe);
  return true;
}

void Release() {
  if (g.pipe_r < 0) return;
  for (const int sig : kCaught) sigaction(sig, &g.old[sig], nullptr);
  sigaction(SIGPIPE, &g.old_pipe, nullptr);
  close(g.pipe_r);
  close(g.pipe_w);
  g.pipe_r = g.pipe_w = -1;
}

int Fd() { return g.pipe_r; }

void Drain() {
  char buf[16];
  while (g.pipe_r >= 0 && read(g.pipe_r, buf, sizeof buf) > 0) {
  }
}

int Taken() { return g.taken.load(); }

}  // namespace pc89::stop_signals

#include "platform/host/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pc89 {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];

// The handler's state, outside any object; lock-free, as the handler may
// run on any thread.
std::atomic<int> caught{0};
int pipe_r = -1, pipe_w = -1;
struct sigaction before[kCount];

void OnSignal(int sig) {
  int none = 0;
  caught.compare_exchange_strong(none, sig);
  const int saved = errno;
  const char c = 1;
  [[maybe_unused]] const ssize_t ignored = write(pipe_w, &c, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  caught = 0;
  // The pipe is made once and kept for the process: a handler still running
  // on another thread when the catcher goes never writes to a closed or
  // reused descriptor.
  int fds[2];
  if (pipe_r < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    pipe_r = fds[0];
    pipe_w = fds[1];
  }
  Drain();
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // The handler is used once: a second signal finds the default again.
  sa.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < kCount; ++i) {
    sigaction(kSignals[i], nullptr, &before[i]);
    if (before[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &sa, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &before[i], nullptr);
}

int StopSignals::Caught() { return caught.load(); }

int StopSignals::WakeFd() { return pipe_r; }

void StopSignals::Drain() {
  char buf[16];
  while (pipe_r >= 0 && read(pipe_r, buf, sizeof buf) > 0) {
  }
}

}  // namespace pc89

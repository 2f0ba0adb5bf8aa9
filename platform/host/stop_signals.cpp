#include "platform/host/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pc89 {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kHooks = 4;

// The handler's state, outside any object; lock-free, as the handler may
// run on any thread.
std::atomic<int> caught{0};
int pipe_r = -1, pipe_w = -1;
int64_t grace = StopSignals::kGraceUs;
struct sigaction before[kCount], before_alarm;
std::atomic<void (*)()> hooks[kHooks];

void ForcedEnd(int sig) {
  for (auto& h : hooks)
    if (void (*fn)() = h.load()) fn();
  StopSignals::DieBy(sig);
}

void OnSignal(int sig) {
  int none = 0;
  if (caught.compare_exchange_strong(none, sig)) {
    // The run has this long to complete its outputs and end.
    itimerval t{};
    t.it_value.tv_sec = static_cast<time_t>(grace / 1'000'000);
    t.it_value.tv_usec = static_cast<suseconds_t>(grace % 1'000'000);
    setitimer(ITIMER_REAL, &t, nullptr);
  }
  StopSignals::Wake();
}

void OnGraceOver(int) {
  const int sig = caught.load();
  ForcedEnd(sig ? sig : SIGALRM);
}

}  // namespace

StopSignals::StopSignals(int64_t grace_us) {
  caught = 0;
  grace = grace_us > 0 ? grace_us : 1;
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
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaddset(&sa.sa_mask, sig);
  sa.sa_handler = OnGraceOver;
  sigaction(SIGALRM, &sa, &before_alarm);
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kCount; ++i) {
    sigaction(kSignals[i], nullptr, &before[i]);
    if (before[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &sa, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &before[i], nullptr);
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &before_alarm, nullptr);
}

int StopSignals::Caught() { return caught.load(); }

int StopSignals::WakeFd() { return pipe_r; }

void StopSignals::Drain() {
  char buf[16];
  while (pipe_r >= 0 && read(pipe_r, buf, sizeof buf) > 0) {
  }
}

void StopSignals::Wake() {
  const int saved = errno;
  const char c = 1;
  if (pipe_w >= 0) {
    [[maybe_unused]] const ssize_t ignored = write(pipe_w, &c, 1);
  }
  errno = saved;
}

void StopSignals::DieBy(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

bool StopSignals::AtForcedEnd(void (*hook)()) {
  for (auto& h : hooks) {
    void (*none)() = nullptr;
    if (h.load() == hook || h.compare_exchange_strong(none, hook)) return true;
  }
  return false;
}

}  // namespace pc89

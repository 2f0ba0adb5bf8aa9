#include "platform/host/stop_signals.h"

#include <signal.h>

namespace pc89 {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
volatile sig_atomic_t caught = 0;
struct sigaction before[sizeof kSignals / sizeof kSignals[0]];

void OnSignal(int sig) {
  if (caught == 0) caught = sig;
}

}  // namespace

StopSignals::StopSignals() {
  caught = 0;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // The handler is used once: a second signal finds the default again.
  sa.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    sigaction(kSignals[i], nullptr, &before[i]);
    // A signal ignored by whoever started us (nohup's SIGHUP) stays ignored.
    if (before[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &sa, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &before[i], nullptr);
}

int StopSignals::Caught() { return caught; }

}  // namespace pc89

// The signals that ask a run to end from outside (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT), caught for a front-end with no terminal to guard, so that the
// run stops at its next check and its outputs are completed. A second such
// signal kills the process as it would have without us.
#pragma once

namespace pc89 {

class StopSignals {
 public:
  // Catches them until destroyed; the handlers before are then put back.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first of them that came, or 0.
  static int Caught();
};

}  // namespace pc89

// The signals that ask a run to end from outside (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT), caught for a front-end with no terminal to guard (the headless
// run, the window), so that the run stops at its next check and its outputs
// are completed. Each is noted, and made readable on a pipe for a front-end
// that sleeps in poll. A second such signal ends the process as it would
// have without us. A signal ignored when they are caught (nohup, a shell's
// background job) stays ignored. SIGPIPE is the launcher's: ignored for the
// whole run.
#pragma once

namespace pc89 {

class StopSignals {
 public:
  // Catches them until destroyed; the handlers before are then put back.
  // Only one exists at a time (the SDL module carries a copy of its own,
  // for the window).
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first of them that came, or 0. Safe from any thread.
  static int Caught();
  // Readable once one has come (-1 if no pipe could be made: then only
  // Caught tells); Drain empties it.
  static int WakeFd();
  static void Drain();
};

}  // namespace pc89

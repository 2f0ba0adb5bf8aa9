// The one catcher of the signals that ask a run to end from outside
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT), for every front-end: the run stops at
// its next check and its outputs are completed. The first is noted, and made
// readable on a pipe for a front-end that sleeps in poll. Later ones are
// noted too, never a kill: the outputs being completed are not lost to a
// second signal (coreutils' timeout sends two). A run not done within
// kGraceUs of the first is ended by it, as it would have been without us,
// once the forced-end hooks have run (the terminal given back, temporary
// files removed). A signal ignored when they are caught (nohup, a shell's
// background job) stays ignored. SIGPIPE and SIGXFSZ are the launcher's:
// ignored for the whole run, so a closed pipe or a size limit is a failed
// write.
#pragma once
#include <cstdint>

namespace pc89 {

class StopSignals {
 public:
  static constexpr int64_t kGraceUs = 5'000'000;

  // Catches them until destroyed; the handlers before are then put back.
  // Only one exists at a time (the SDL module carries a copy of its own,
  // for the window). `grace_us`: how long a run may take after the first.
  explicit StopSignals(int64_t grace_us = kGraceUs);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first of them that came, or 0. Safe from any thread.
  static int Caught();
  // Readable once one has come (-1 if no pipe could be made: then only
  // Caught tells); Drain empties it. Wake makes it readable, from a signal
  // handler too (the terminal's resize and continue).
  static int WakeFd();
  static void Drain();
  static void Wake();
  // Adds `hook` to what runs, in a signal handler, before a forced end:
  // async-signal-safe work only. Kept for the process; a hook added twice
  // runs once. False when there is no room (a few are kept).
  static bool AtForcedEnd(void (*hook)());
  // Ends the process by `sig` the way it would have ended without us (the
  // shell sees 128 + sig); async-signal-safe.
  [[noreturn]] static void DieBy(int sig);
};

}  // namespace pc89

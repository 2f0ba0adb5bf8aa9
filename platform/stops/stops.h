// Why a front-end ends a run on its own, and the exit statuses decided below
// the launcher: by the run time (Ctrl-Break), the front-ends (a fatal signal,
// a script run out, a lost display, a fault of the host) and the outputs. The
// launcher's one table (platform/launch/exit_status.h) quotes them.
#pragma once
#include "platform/machine/host.h"

namespace pc89::stops {

inline constexpr int kOutputFailed = 1;    // an output file could not be written
inline constexpr int kDisplayLost = 1;     // the window's display went away
inline constexpr int kPlatformFault = 70;  // the platform itself failed (reported on stderr)
inline constexpr int kRanOut = 124;        // headless: the script ran out, or --max-time passed
inline constexpr int kSignalBase = 128;    // 128 + N: ended by fatal signal N
inline constexpr int kBreak = 255;         // Ctrl-Break, or the window closed

// Whether `exit_code` says the process was ended by a fatal signal.
constexpr bool IsFatalSignal(int exit_code) { return exit_code > kSignalBase && exit_code < kSignalBase + 65; }
// An output that could not be written must never pass for a good run, and
// a run that ran out (124) or ended with Ctrl-Break (255) is a good one for
// a script: 1 takes the place of every status but a fatal signal's, whose
// kill came first (the outputs are then written as far as they got).
constexpr int AfterOutputs(int exit_code, bool outputs_written) {
  return outputs_written || IsFatalSignal(exit_code) ? exit_code : kOutputFailed;
}

// A stop request's reason: what the recording's <end ...> line says of it.
enum class Cause : int {
  kNone = 0,      // no reason given
  kFatalSignal,   // SIGTERM, SIGHUP (a terminal that went away), SIGQUIT
  kScriptDone,    // headless: the program waits for a key the script will never type
  kTimeLimit,     // headless: --max-time has passed
  kDisplayLost,   // the window's display went away (its X server ended, say)
  kHostFault,     // the front-end failed on the host (reported on stderr)
  kRecordingEnd,  // a replay ran past the end its recording gives
  kPlayStopped,   // the user stopped a recording's playing (q)
};

constexpr StopRequest Make(Cause cause, int status) { return {status, static_cast<int>(cause)}; }
constexpr Cause CauseOf(const StopRequest& r) { return static_cast<Cause>(r.reason); }

constexpr StopRequest FatalSignal(int signal) { return Make(Cause::kFatalSignal, kSignalBase + signal); }
constexpr StopRequest ScriptDone() { return Make(Cause::kScriptDone, kRanOut); }
constexpr StopRequest TimeLimit() { return Make(Cause::kTimeLimit, kRanOut); }
constexpr StopRequest DisplayLost() { return Make(Cause::kDisplayLost, kDisplayLost); }
constexpr StopRequest HostFault() { return Make(Cause::kHostFault, kPlatformFault); }
constexpr StopRequest RecordingEnd(int status) { return Make(Cause::kRecordingEnd, status); }
constexpr StopRequest PlayStopped() { return Make(Cause::kPlayStopped, 0); }

}  // namespace pc89::stops

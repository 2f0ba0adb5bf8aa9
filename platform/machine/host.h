// What the machine needs from whoever runs it: a way to wait and a chance to
// take in input and show the frame. Each front-end implements it; the machine
// and the runtime never see more of the host than this.
#pragma once
#include <cstdint>

namespace pc89 {

class Machine;

// The exit statuses of a run, one table for every front-end. The program's
// own codes (0, 106 ...) pass through as they are.
namespace exit_status {
inline constexpr int kOutputFailed = 1;    // an output file could not be written
inline constexpr int kDisplayLost = 1;     // the window's display went away
inline constexpr int kRefused = 2;         // refused before the program started: a bad command
                                           // line, a front-end that cannot run here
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
}  // namespace exit_status

// A front-end's reason to end the run on its own. The front-end records it on
// the machine and returns from Wait or Poll; the run time ends the program
// with `status` at its next check. Front-ends throw nothing: the window's
// lives in a module of its own, and no exception may cross into it or out.
struct StopRequest {
  enum class Cause {
    kFatalSignal,  // SIGTERM, SIGHUP (a terminal that went away), SIGQUIT
    kScriptDone,   // headless: the program waits for a key the script will never type
    kTimeLimit,    // headless: --max-time has passed
    kDisplayLost,  // the window's display went away (its X server ended, say)
    kHostFault,    // the front-end failed on the host (reported on stderr)
    kRecordingEnd, // a replay ran past the end its recording gives
    kPlayStopped,  // the user stopped a recording's playing (q)
  };
  Cause cause = Cause::kScriptDone;
  int status = exit_status::kRanOut;

  static StopRequest FatalSignal(int signal) { return {Cause::kFatalSignal, exit_status::kSignalBase + signal}; }
  static StopRequest ScriptDone() { return {Cause::kScriptDone, exit_status::kRanOut}; }
  static StopRequest TimeLimit() { return {Cause::kTimeLimit, exit_status::kRanOut}; }
  static StopRequest DisplayLost() { return {Cause::kDisplayLost, exit_status::kDisplayLost}; }
  static StopRequest HostFault() { return {Cause::kHostFault, exit_status::kPlatformFault}; }
  static StopRequest RecordingEnd(int status) { return {Cause::kRecordingEnd, status}; }
  static StopRequest PlayStopped() { return {Cause::kPlayStopped, 0}; }
};

enum class WaitKind {
  kDelay,  // a fixed pause: only the deadline (or Ctrl-Break) ends it
  kKey,    // a blocking read: a key, Ctrl-Break or the deadline ends it
  kPoll,   // a keyboard poll that keeps finding nothing: as kKey, with a near deadline
  kPace,   // real time: the host clock catching up with the program's; not a wait of the program
};

// Whether a wait of `kind` ends as soon as a key is waiting.
constexpr bool WantsKey(WaitKind kind) { return kind == WaitKind::kKey || kind == WaitKind::kPoll; }

enum class PollKind {
  kWork,      // work was done; time moved
  kKeyboard,  // the program looked at the keyboard
};

class Host {
 public:
  virtual ~Host() = default;
  // Blocks until emulated time reaches `deadline` (kForever: no deadline) or,
  // for kKey and kPoll, until a key is waiting; returns at once on Ctrl-Break
  // or a stop request. In real time the deadline is reached when the host
  // clock reaches its host time (Clock::HostTimeAt).
  virtual void Wait(Machine& m, int64_t deadline, WaitKind kind) = 0;
  // Never blocks: take in input, redraw when a frame is due.
  virtual void Poll(Machine& m, PollKind kind) = 0;
};

}  // namespace pc89

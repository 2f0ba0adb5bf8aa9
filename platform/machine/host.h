// What the machine needs from whoever runs it: a way to wait and a chance to
// take in input and show the frame. Each front-end implements it; the machine
// and the runtime never see more of the host than this.
#pragma once
#include <cstdint>

namespace pc89 {

class Machine;

// A front-end's reason to end the run on its own. The front-end records it on
// the machine and returns from Wait or Poll; the run time ends the program
// with `status` at its next check. `reason` is the stopper's own code for why
// (platform/stops/stops.h gives them), kept for whoever ran the machine: the
// machine never reads it. Front-ends throw nothing: the window's lives in a
// module of its own, and no exception may cross into it or out.
struct StopRequest {
  int status = 0;
  int reason = 0;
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

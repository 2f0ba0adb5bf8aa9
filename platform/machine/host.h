// What the machine needs from whoever runs it: a way to wait and a chance to
// take in input and show the frame. Each front-end implements it; the machine
// and the runtime never see more of the host than this.
#pragma once
#include <cstdint>

namespace pc89 {

class Machine;

enum class WaitKind {
  kDelay,  // a fixed pause: only the deadline (or Ctrl-Break) ends it
  kKey,    // a blocking read: a key, Ctrl-Break or the deadline ends it
  kPoll,   // a keyboard poll that keeps finding nothing: as kKey, with a near deadline
  kPace,   // real time catching up with the cost of work; not a wait of the program
};

enum class PollKind {
  kWork,      // work was done; time moved
  kKeyboard,  // the program looked at the keyboard
};

class Host {
 public:
  virtual ~Host() = default;
  // Blocks until emulated time reaches `deadline` (kForever: no deadline) or,
  // for kKey and kPoll, until a key is waiting; returns at once on Ctrl-Break.
  virtual void Wait(Machine& m, int64_t deadline, WaitKind kind) = 0;
  // Never blocks: take in input, redraw when a frame is due.
  virtual void Poll(Machine& m, PollKind kind) = 0;
};

}  // namespace pc89

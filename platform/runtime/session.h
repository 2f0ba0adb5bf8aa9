// The one running program's machine and the run time's own state. Programs
// never see this: they call the console, graphics and system operations,
// which act on the current session.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/machine/machine.h"
#include "platform/runtime/graph_state.h"

namespace pc89 {

struct CrtState {
  // Text window, 0-based and inclusive.
  int win_left = 0, win_top = 0, win_right = kTextCols - 1, win_bottom = kTextRows - 1;
  uint8_t text_attr = 0x07;
  uint8_t norm_attr = 0x07;  // the start-up attribute
  int last_mode = 3;
  int pending_scan = -1;  // second code of an extended key, for the next ReadKey
};

// The console's standard input as a text file: one line at a time, ending in CR LF.
struct InputState {
  std::string line;
  size_t pos = 0;
};

struct Session {
  Machine machine;
  CrtState crt;
  InputState input;
  GraphState graph;
  uint64_t rng_state = 0;
  uint64_t rng_inc = 1;
  uint32_t seed = 0;                   // the run's seed (see Randomize), set as the run starts
  uint32_t reseeds = 0;                // how often Randomize has run
  bool breaking = false;               // writing "^C" on the way out
};

// The current session; there is exactly one while a program runs.
Session& Current();
void SetCurrent(Session* s);

// The run time's one check, on the way into every console operation and
// after every wait: a stop the front-end asked for ends the program with its
// status; a pending Ctrl-Break writes "^C" and ends it with 255.
void CheckStop();
// Marks an operation of the program (not a keyboard poll), then CheckStop.
void Touch();
// Waits on the host until `deadline` (see Host::Wait), then CheckStop.
void WaitHost(int64_t deadline, WaitKind kind);
// Work that takes `us` microseconds of emulated time on a PC of the day;
// ends with CheckStop. In real time, a lead over the host clock is slept off
// once it passes kPaceSlackUs.
void Work(int64_t us);

// Real time: work is slept off once it runs this far (host microseconds)
// ahead of the host clock: five of the rat's steps, so that the pace wakes
// the host some twenty times a second rather than at every step. Tones keep
// their own times, and a key waits no longer than in a poll loop's sleep.
inline constexpr int64_t kPaceSlackUs = 50'000;

// How a program ends: Halt, a run-time error, Ctrl-Break, a stop request.
// Caught by the runner.
struct ProgramExit {
  int code;
};

}  // namespace pc89

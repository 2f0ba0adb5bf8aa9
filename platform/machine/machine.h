// The emulated PC: memory, the CGA, the keyboard, the speaker and the clock,
// and the BIOS that serves them. It does no host I/O: a front-end feeds it
// keys and time and shows what is in video memory.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/machine/bios.h"
#include "platform/machine/clock.h"
#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/memory.h"
#include "platform/machine/speaker.h"
#include "platform/machine/video.h"

namespace pc89 {

class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Clock clock;
  Memory memory{clock};
  Video video{memory};
  Keyboard keyboard{memory, clock};
  Speaker speaker;

  Host* host = nullptr;
  // Set by a front-end on Ctrl-Break; the runtime acts on it.
  bool break_pending = false;
  // Set by a front-end that ends the run (a fatal signal, a script run out);
  // the first request holds. The runtime ends the program with its status.
  std::optional<StopRequest> stop;
  void RequestStop(const StopRequest& r) {
    if (!stop) stop = r;
  }
  // Waits and the BIOS's own loops end at once while either is pending.
  bool interrupted() const { return break_pending || stop.has_value(); }
  // Bumped by every operation of the program that is not a keyboard poll, so
  // that a poll loop doing nothing else can be told from one that works.
  uint64_t activity = 0;
  uint64_t last_empty_poll_activity = ~0ull;

  // A place of the program (see keyboard.h): the keys due go in where `keys`
  // (it looks at the keyboard or waits), a Ctrl-Break due wherever.
  void AdmitInput(bool keys) {
    if (keyboard.Admit(keys)) break_pending = true;
  }

  // Ctrl-Break straight away, wherever the program is.
  void TypeBreak() {
    keyboard.TypeBreak();
    break_pending = true;
  }

  void Wait(int64_t deadline, WaitKind kind) { host->Wait(*this, deadline, kind); }
  void Poll(PollKind kind) {
    host->Poll(*this, kind);
    AdmitInput(kind == PollKind::kKeyboard);
  }
};

// A host that does nothing: time never moves unless a caller moves it.
class NullHost final : public Host {
 public:
  void Wait(Machine& m, int64_t deadline, WaitKind kind) override;
  void Poll(Machine&, PollKind) override {}
};

}  // namespace pc89

// A front-end runs one program's machine on the host: it is the machine's
// Host (waits, input, frames) and it starts and ends the run. What every
// front-end does alike lives below them (the host clock, the screen watch)
// or here (the shape of a wait), and the files a run writes are the
// launcher's (launch/run_outputs.h); each front-end only reads its host's
// input and shows its output.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/stops/stops.h"

namespace pc89 {

class Machine;
class Player;

// What a front-end that runs in real time is given by the launcher.
struct LiveOptions {
  std::string title;  // the program's name, for a window's title
  double speed = 1.0; // emulated time runs this many times as fast
};

class Frontend : public Host {
 public:
  // Sets the clock and opens what the front-end needs; false, with a message
  // in `error`, when it cannot run here.
  virtual bool Start(Machine& m, std::string& error) = 0;
  // The program has ended with `exit_code`: give the host back. Returns the
  // run's exit status.
  virtual int Finish(Machine& m, int exit_code) = 0;
  // Last of all, once the launcher has said what it had to: a front-end
  // that a fatal signal stopped may end the process by it here, as the
  // signal would have without it.
  virtual void AfterRun() {}
  // The program ended with a failure of the platform (already reported);
  // restore the host as quickly as possible.
  virtual void Abort(Machine& m) { Finish(m, stops::kPlatformFault); }
  // Whether the speaker is heard on the host's sound device in this
  // front-end (unless the run is muted).
  virtual bool PlaysSound() const { return false; }
  // The seed the front-end's input asks for (a key script's <seed N>).
  virtual std::optional<uint32_t> ScriptSeed() const { return std::nullopt; }
  // The user closed the window: the Ctrl-Break that ended the program came
  // from that (a recording says so).
  virtual bool WindowClosed() const { return false; }
  // The files the front-end writes itself (a key script's snapshots), each
  // with what writes it, as "<snap menu>", so that the launcher can keep
  // them apart from the run's other files.
  struct OwnFile {
    std::string by, path;
  };
  virtual std::vector<OwnFile> OwnFiles() const { return {}; }
  // A recording is played (--play): the user's keys go to `player` first,
  // and its status is shown (the window's title, a line under the terminal's
  // picture where there is room).
  void SetPlayer(Player* player) { player_ = player; }

  // Every front-end's wait: take in the host's input (and show what
  // changed), end once the wait is over, else sleep the host's way. In real
  // time, emulated time follows the host clock meanwhile, up to the deadline.
  void Wait(Machine& m, int64_t deadline, WaitKind kind) final;

 protected:
  // One turn of a wait: keys, signals and events in, the frame out when due.
  // `first`: the wait's first turn.
  virtual void TakeInput(Machine& m, WaitKind kind, bool first) = 0;
  // Sleeps until the host has something, the front-end's next timer or
  // the host time of `deadline` (Clock::HostTimeAt). False ends the wait at once (the front-end
  // has asked the run to stop, or gives the program its turn).
  virtual bool Sleep(Machine& m, int64_t deadline, WaitKind kind) = 0;
  // The wait is over.
  virtual void WaitEnded(Machine&, WaitKind) {}

  Player* player_ = nullptr;
};

// A front-end that cannot run in this place at all (no terminal, no display)
// words its refusal with NotHere: it says only what is wrong and how to mend
// it here, and the launcher adds which front-ends to try instead.
inline constexpr char kNotHereMark = '\x1f';
inline std::string NotHere(std::string what) { return what + kNotHereMark; }
// Whether `error` came from NotHere; takes the mark off.
inline bool TakeNotHere(std::string& error) {
  if (error.empty() || error.back() != kNotHereMark) return false;
  error.pop_back();
  return true;
}

}  // namespace pc89

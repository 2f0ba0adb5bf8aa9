// Plays a recording live (pc89 --play, and the page's Play): the recorded
// keys go in at their times, and the user's keys steer the playing instead
// of reaching the program. Pause, speed (1/4x to 16x), a frame at a time, a
// skip of 10 s on virtual time, stop; at the recording's end the keyboard
// passes to the user ("take over") or the run ends as the session did. No
// host I/O: it works through the machine's clock and keyboard, and sits
// between the machine and the front-end as the machine's host, so that it
// sees the recording's end come. A front-end hands it the user's keys
// (TakeKey, TakeBreak) and shows Status(); the page's buttons call Do.
// docs/recordings.md says how to wire one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/stops/stops.h"

namespace pc89 {

// A recording, read (the launcher's or the page's key script reader does that).
struct PlayRecording {
  std::vector<KeyEvent> keys;  // keys and Ctrl-Breaks, each at its emulated time
  int64_t length_us = 0;       // when the session ended (a cut one: its last key)
  // How a run that ends as the session did stops at length_us; where the
  // program ended the session itself, it gets there alone, and is only
  // stopped so once past it.
  StopRequest end = stops::RecordingEnd(stops::kRanOut);
  bool ended_by_program = false;
};

struct PlayOptions {
  double speed = 1.0;         // the speed that is 1x (the run's --speed)
  bool exit_at_end = false;   // end as the session did instead of taking over
};

class Player final : public Host {
 public:
  enum class Control { kPause, kFaster, kSlower, kStep, kSkip, kStop };
  // One step of kStep, and one of kSkip.
  static constexpr int64_t kFrameUs = 20'000;
  static constexpr int64_t kSkipUs = 10'000'000;

  Player(PlayRecording recording, const PlayOptions& options);
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Before the program starts: the recording's keys become the keyboard's,
  // and the player the machine's host, in front of m.host.
  void Attach(Machine& m);
  // The program has ended.
  void Detach(Machine& m);

  // A key or Ctrl-Break the user typed: true when the player took it (all
  // of them while it plays: Space, + - . > and q steer it, the rest do
  // nothing); false once the user has taken over.
  bool TakeKey(Machine& m, Key k);
  bool TakeBreak(Machine& m);
  // What a button does.
  void Do(Machine& m, Control c);

  // "0:12 / 1:05 / 2x", with "paused" or "skipping"; after the end "0:12 /
  // 1:05 / taken over". Changes at most once a second while it plays.
  std::string Status(const Machine& m) const;
  bool taken_over() const { return taken_over_; }
  bool paused(const Machine& m) const;
  // Of the speeds 1/4, 1/2, 1, 2, 4, 8, 16.
  double factor() const;

  void Wait(Machine& m, int64_t deadline, WaitKind kind) override;
  void Poll(Machine& m, PollKind kind) override;

 private:
  // At the recording's end: take over, or end as the session did.
  void Check(Machine& m);

  PlayRecording recording_;
  PlayOptions options_;
  Host* inner_ = nullptr;
  size_t next_key_ = 0;
  int speed_step_ = 2;  // kFactors[2] = 1x
  bool at_end_ = false, taken_over_ = false;
};

}  // namespace pc89

// Playing a recording live, on a fake host clock: the recording's keys go in
// at their own emulated times whatever the user does to the playing (pause,
// speed, a step, a skip), which only changes how much host time it takes;
// at the end the run stops as the session did, or the keyboard is the user's.
#include "platform/frontends/player.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/frontends/frontend.h"
#include "platform/machine/keymap.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"
#include "platform/stops/stops.h"

namespace pc89 {
namespace {

// Sleeping is the host clock moving on to the wake-up; the user's keys come
// at set host times and go to the player first, as in every front-end.
class FakeLiveFrontend final : public Frontend {
 public:
  int64_t host = 1'000'000;
  std::vector<std::pair<int64_t, char>> typed;  // host time, key

  bool Start(Machine&, std::string&) override { return true; }
  int Finish(Machine&, int code) override { return code; }
  void Poll(Machine& m, PollKind) override { Deliver(m); }

 protected:
  void TakeInput(Machine& m, WaitKind, bool) override { Deliver(m); }
  bool Sleep(Machine& m, int64_t deadline, WaitKind) override {
    int64_t wake = m.clock.HostTimeAt(deadline);
    for (const auto& k : typed) wake = std::min(wake, std::max(k.first, host));
    if (wake == kForever) return false;
    host = std::max(host, wake);
    return true;
  }

 private:
  void Deliver(Machine& m) {
    for (auto it = typed.begin(); it != typed.end();) {
      if (it->first > host) {
        ++it;
        continue;
      }
      if (!player_->TakeKey(m, KeyForChar(static_cast<uint8_t>(it->second)))) m.keyboard.Press(KeyForChar(it->second));
      it = typed.erase(it);
    }
  }
};

struct Played {
  std::vector<int64_t> key_times;  // emulated, as the program read them
  int status = -1;
  int64_t end = 0, host_took = 0;
  std::string last_status;
};

// A program that reads keys until its run is stopped, played from `rec`.
Played Play(PlayRecording rec, const PlayOptions& options, std::vector<std::pair<int64_t, char>> typed) {
  FakeLiveFrontend host;
  host.typed = std::move(typed);
  for (auto& k : host.typed) k.first += host.host;
  Session session;
  Machine& m = session.machine;
  m.host = &host;
  m.clock.FollowHost([&host] { return host.host; }, options.speed);
  Player player(std::move(rec), options);
  player.Attach(m);
  host.SetPlayer(&player);
  SetCurrent(&session);
  InitConsole();
  Played p;
  const int64_t h0 = host.host;
  try {
    for (;;) {
      const char c = ReadKey();
      p.key_times.push_back(m.clock.Now());
      if (c == 'x') Halt(7);
    }
  } catch (const ProgramExit& e) {
    p.status = e.code;
  }
  p.end = m.clock.Now();
  p.host_took = host.host - h0;
  p.last_status = player.Status(m);
  player.Detach(m);
  SetCurrent(nullptr);
  return p;
}

// Keys at 1.5 s and 2.25 s; the session was ended by SIGTERM at 3 s.
PlayRecording Terminated() {
  PlayRecording r;
  r.keys = {{KeyEvent::kKey, KeyForChar('a'), 1'500'000}, {KeyEvent::kKey, KeyForChar('b'), 2'250'000}};
  r.length_us = 3'000'000;
  r.end = stops::FatalSignal(15);
  return r;
}

TEST(Player, TheKeysGoInAtTheirTimesWhateverTheUserDoesToThePlaying) {
  const struct {
    const char* what;
    std::vector<std::pair<int64_t, char>> typed;  // host time from the start, key
    int64_t host_took;                            // host time the playing took
  } cases[] = {
      {"left alone", {}, 3'000'000},
      {"at 2x from the start, 4x at 1 s", {{0, '+'}, {500'000, '+'}}, 500'000 + 2'000'000 / 4},
      {"at 1/4x", {{0, '-'}, {0, '-'}}, 12'000'000},
      {"paused 5 s at 1 s", {{1'000'000, ' '}, {6'000'000, ' '}}, 8'000'000},
      // Paused at 1 s, then two frames of 20 ms, then on.
      {"stepped", {{1'000'000, ' '}, {2'000'000, '.'}, {3'000'000, '.'}, {4'000'000, ' '}}, 4'000'000 + 1'960'000},
      {"skipped at 1 s: to the end", {{1'000'000, '>'}}, 1'000'000},
      {"keys that steer nothing", {{100'000, 'z'}, {200'000, '1'}}, 3'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Played p = Play(Terminated(), {.exit_at_end = true}, c.typed);
    EXPECT_EQ(p.key_times, (std::vector<int64_t>{1'500'000, 2'250'000}));
    EXPECT_EQ(p.status, 143);
    EXPECT_EQ(p.end, 3'000'000);
    EXPECT_NEAR(static_cast<double>(p.host_took), static_cast<double>(c.host_took), 1'000);
  }
}

TEST(Player, AtTheEndTheUserTakesOverOrTheSessionsEndComesAgain) {
  // Taken over: the user's x reaches the program, at the user's time.
  Played p = Play(Terminated(), {}, {{4'000'000, 'x'}});
  EXPECT_EQ(p.key_times, (std::vector<int64_t>{1'500'000, 2'250'000, 4'000'000}));
  EXPECT_EQ(p.status, 7);
  EXPECT_EQ(p.last_status, "0:03 / 0:03 / taken over");
  // q stops the playing with 0, wherever it is.
  p = Play(Terminated(), {}, {{2'000'000, 'q'}});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.end, 2'000'000);
  // A session its program ended: played, the program gets there itself.
  PlayRecording own = Terminated();
  own.keys.push_back({KeyEvent::kKey, KeyForChar('x'), 2'500'000});
  own.end = stops::RecordingEnd(7);
  own.ended_by_program = true;
  p = Play(own, {.exit_at_end = true}, {});
  EXPECT_EQ(p.status, 7);
  EXPECT_EQ(p.end, 2'500'000);
}

TEST(Player, TheStatusSaysTimeLengthAndSpeed) {
  Session session;
  Machine& m = session.machine;
  int64_t host = 0;
  m.clock.FollowHost([&host] { return host; }, 1.0);
  PlayRecording r = Terminated();
  r.length_us = 65'000'000;
  Player player(r, {});
  const struct {
    char key;
    const char* status;
  } steps[] = {{'z', "0:00 / 1:05 / 1x"}, {'+', "0:00 / 1:05 / 2x"}, {'+', "0:00 / 1:05 / 4x"},
               {'+', "0:00 / 1:05 / 8x"}, {'+', "0:00 / 1:05 / 16x"}, {'+', "0:00 / 1:05 / 16x"},
               {'-', "0:00 / 1:05 / 8x"}, {'-', "0:00 / 1:05 / 4x"}, {'-', "0:00 / 1:05 / 2x"},
               {'-', "0:00 / 1:05 / 1x"}, {'-', "0:00 / 1:05 / 1/2x"}, {'-', "0:00 / 1:05 / 1/4x"},
               {'-', "0:00 / 1:05 / 1/4x"}, {' ', "0:00 / 1:05 / 1/4x paused"}, {'>', "0:00 / 1:05 / 1/4x skipping"}};
  for (const auto& s : steps) {
    EXPECT_TRUE(player.TakeKey(m, KeyForChar(s.key)));
    EXPECT_EQ(player.Status(m), s.status) << s.key;
  }
}

// The clock under a player: held, it stands still while the host goes on;
// a speed or a release goes on from where it is; a skip is virtual time.
TEST(Player, TheClockHoldsChangesSpeedAndSkipsFromWhereItIs) {
  Clock c;
  int64_t host = 1'000'000;
  c.FollowHost([&host] { return host; }, 1.0);
  host += 500'000;
  c.CatchUp(kForever);
  EXPECT_EQ(c.Now(), 500'000);
  c.HoldAt(c.Now());
  host += 2'000'000;
  EXPECT_FALSE(c.CatchUp(kForever));
  EXPECT_EQ(c.Now(), 500'000);
  EXPECT_GT(c.LeadUs(), 1'000'000'000);  // work waits for the release
  c.Release();
  host += 100'000;
  c.CatchUp(kForever);
  EXPECT_EQ(c.Now(), 600'000);
  c.SetSpeed(4);
  host += 100'000;
  c.CatchUp(kForever);
  EXPECT_EQ(c.Now(), 1'000'000);
  // A hold ahead stops the clock there, and a deadline beyond it never comes.
  c.HoldAt(1'050'000);
  host += 1'000'000;
  EXPECT_FALSE(c.CatchUp(2'000'000));
  EXPECT_EQ(c.Now(), 1'050'000);
  c.Release();
  c.SetSpeed(1);
  // Skipping: virtual time to its end, then the host's again from there.
  c.SkipTo(11'050'000);
  EXPECT_TRUE(c.IsVirtual());
  c.SkipAhead(kForever);
  EXPECT_EQ(c.Now(), 11'050'000);
  EXPECT_FALSE(c.IsVirtual());
  host += 200'000;
  c.CatchUp(kForever);
  EXPECT_EQ(c.Now(), 11'250'000);
}

}  // namespace
}  // namespace pc89

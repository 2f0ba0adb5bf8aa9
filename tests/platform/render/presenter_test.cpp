// The presenter on a fake host clock: what a program draws at its emulated
// times is shown at the host times those are due, merged only within one
// display period and never later than one period, however far ahead of the
// host the program runs.
#include "platform/render/presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace pc89 {
namespace {

constexpr int64_t kP = Presenter::kDisplayPeriodUs;

struct LiveMachine {
  Machine m;
  int64_t host = 1'000'000;
  Presenter presenter;

  explicit LiveMachine(double speed = 1.0) {
    m.clock.FollowHost([this] { return host; }, speed);
    presenter.Attach(m);
  }
  char Shown() const { return static_cast<char>(presenter.shown().memory.Vram()[0]); }
  void Draw(char c) { m.video.PutCell(0, 0, static_cast<uint8_t>(c), 7); }
  // The host sleeps until `until`, waking for every picture due on the way
  // as a front-end does; while it sleeps, emulated time follows it up to
  // `deadline` (a wait of the program). Returns the pictures shown.
  std::string SleepUntil(int64_t until, int64_t deadline = 0) {
    std::string shown;
    for (;;) {
      const int64_t due = presenter.NextDue();
      const int64_t wake = std::min(due, until);
      if (wake > host) host = wake;
      if (deadline) m.clock.CatchUp(deadline);
      if (presenter.Present(host)) shown += Shown();
      if (wake == until) return shown;
    }
  }
};

TEST(Presenter, ShowsEachChangeAtTheTickAfterItsTimeMergedWithinAPeriod) {
  const struct {
    const char* what;
    double speed;
    std::vector<std::pair<int64_t, char>> changes;  // emulated time, what is drawn
    std::vector<std::pair<int64_t, char>> frames;   // host time from the start, what shows
  } cases[] = {
      {"three changes in one period: one frame, the last", 1, {{2'000, 'a'}, {5'000, 'b'}, {9'000, 'c'}}, {{kP, 'c'}}},
      {"a change a period: a frame each", 1, {{5'000, 'a'}, {20'000, 'b'}, {40'000, 'c'}},
       {{kP, 'a'}, {2 * kP, 'b'}, {3 * kP, 'c'}}},
      {"a change on a tick belongs to the next", 1, {{kP, 'a'}}, {{2 * kP, 'a'}}},
      {"a bell's 100 ms of work after the question", 1, {{3'000, 'q'}, {103'000, 'y'}}, {{kP, 'q'}, {7 * kP, 'y'}}},
      {"drawn and undrawn within a period: nothing to show", 1, {{3'000, 'a'}, {6'000, ' '}}, {}},
      {"twice as fast: ticks of two periods' emulated time", 2, {{5'000, 'a'}, {40'000, 'b'}},
       {{kP, 'a'}, {2 * kP, 'b'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LiveMachine live(c.speed);
    const int64_t start = live.host;
    const int64_t tick = std::llround(kP * c.speed);
    // The program draws everything before the host has moved at all: as far
    // ahead as it will ever be.
    for (const auto& [t, ch] : c.changes) {
      live.m.clock.AdvanceTo(t);
      live.Draw(ch);
    }
    live.m.clock.AdvanceTo(c.changes.back().first + 5 * tick);
    std::vector<std::pair<int64_t, char>> frames;
    for (int64_t h = start; h <= start + 10 * kP; h += 50) {
      live.host = h;
      if (live.presenter.Present(h)) frames.emplace_back(h - start, live.Shown());
    }
    ASSERT_EQ(frames.size(), c.frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].second, c.frames[i].second);
      // Shown by the first look at or after its due time, never before.
      EXPECT_GE(frames[i].first, c.frames[i].first);
      EXPECT_LT(frames[i].first, c.frames[i].first + 50);
    }
  }
}

TEST(Presenter, AChangeWhileTheProgramWaitsIsDueAtItsTickAndTakenWhenTheHostGetsThere) {
  LiveMachine live;
  const int64_t start = live.host;
  live.m.clock.AdvanceTo(4'000);
  live.Draw('k');  // a key's echo; then the program waits for the next key
  EXPECT_EQ(live.presenter.NextDue(), start + kP);
  EXPECT_EQ(live.SleepUntil(start + 200'000, kForever), "k");
  EXPECT_EQ(live.presenter.shown_due(), start + kP);
  EXPECT_EQ(live.presenter.NextDue(), kForever);  // nothing more to show: no wake-ups
}

TEST(Presenter, ShowNowShowsThePictureAsItStandsAndDropsWhatWaits) {
  LiveMachine live;
  live.Draw('a');
  live.m.clock.AdvanceTo(30'000);
  live.Draw('b');
  live.presenter.ShowNow();
  EXPECT_EQ(live.Shown(), 'b');
  EXPECT_FALSE(live.presenter.Present(live.host + 100'000));
  EXPECT_EQ(live.Shown(), 'b');
}

// A program that draws, works, rings bells and waits at random, held to the
// pace's lead as the live run holds it. At every wake-up of the host the
// picture shown must be the one drawn before the latest tick due: never a
// later one (early), never an older one (late).
TEST(Presenter, ARandomWalkShowsAtEveryWakeUpThePictureOfTheLatestTickDue) {
  for (const double speed : {1.0, 3.0}) {
    SCOPED_TRACE(speed);
    std::mt19937 rng(89);
    LiveMachine live(speed);
    const int64_t origin = live.host;
    const int64_t tick = std::llround(kP * speed);
    std::map<int64_t, std::vector<uint8_t>> drawn;  // emulated time of a change: the VRAM after it
    const auto vram = [](const Machine& mm) { return std::vector<uint8_t>(mm.memory.Vram(), mm.memory.Vram() + 4000); };
    drawn[-1] = vram(live.m);
    int checks = 0;
    const auto check = [&] {
      // The latest tick due by now, and what was drawn before it.
      const int64_t emulated = static_cast<int64_t>((live.host - origin) * speed);
      const int64_t due_tick = emulated / tick * tick;
      auto it = drawn.lower_bound(due_tick);
      --it;
      ASSERT_EQ(vram(live.presenter.shown()), it->second) << "host " << live.host - origin << " us";
      ++checks;
    };
    for (int step = 0; step < 20'000; ++step) {
      const int what = static_cast<int>(rng() % 10);
      if (what < 6) {
        live.m.video.PutCell(static_cast<int>(rng() % 80), static_cast<int>(rng() % 25),
                             static_cast<uint8_t>('a' + rng() % 26), 7);
        drawn[live.m.clock.Now()] = vram(live.m);
      } else if (what < 9) {
        // Work: 0.1 to 20 ms, now and then a bell's 100; past the lead the
        // host catches up, showing what comes due on its way.
        live.m.clock.Advance(rng() % 50 == 0 ? 100'000 : 100 + rng() % 20'000);
        if (live.m.clock.LeadUs() > 50'000) {
          const int64_t until = live.m.clock.HostTimeAt(live.m.clock.Now());
          while (live.presenter.NextDue() < until) {
            // A look a moment before the wake-up (nothing shown early), and at it.
            const int64_t due = live.presenter.NextDue();
            live.host = std::max(live.host, due - 1 - static_cast<int64_t>(rng() % 2'000));
            live.presenter.Present(live.host);
            check();
            live.host = due;
            live.presenter.Present(live.host);
            check();
          }
          live.host = until;
          live.presenter.Present(live.host);
          check();
        }
      } else {
        // A wait of up to 50 ms: emulated time follows the host.
        const int64_t deadline = live.m.clock.Now() + 1 + static_cast<int64_t>(rng() % 50'000);
        const int64_t until = std::max(live.host, live.m.clock.HostTimeAt(deadline));
        for (;;) {
          live.host = std::min(until, std::max(live.host, live.presenter.NextDue()));
          live.m.clock.CatchUp(deadline);
          live.presenter.Present(live.host);
          check();
          if (live.host == until) break;
        }
        live.m.clock.AdvanceTo(deadline);
      }
    }
    EXPECT_GT(checks, 3'000);
  }
}

// A copy of video memory used again takes only the blocks written since it
// was taken: whatever writes them (a cell, a pixel, a glyph, the CPU, a new
// mode), what is shown is what the machine holds.
TEST(Presenter, ACopyUsedAgainIsBroughtUpToDateByEveryWriterOfVideoMemory) {
  LiveMachine live;
  Machine& m = live.m;
  std::mt19937 rng(21);
  for (int step = 0; step < 2'000; ++step) {
    const int what = static_cast<int>(rng() % 6);
    if (what == 0) {
      m.video.SetMode(rng() % 2 ? 4 : 3);
    } else if (what == 1 && !m.video.graphics()) {
      m.video.PutCell(static_cast<int>(rng() % 80), static_cast<int>(rng() % 25), static_cast<uint8_t>(rng()), 7);
    } else if (what == 2 && m.video.graphics()) {
      m.video.SetPixel(static_cast<int>(rng() % 320), static_cast<int>(rng() % 200), static_cast<uint8_t>(rng() % 4));
    } else if (what == 3 && m.video.graphics()) {
      m.video.DrawGlyphCell(static_cast<int>(rng() % 40), static_cast<int>(rng() % 25), static_cast<uint8_t>(rng()), 3);
    } else {
      // The CPU's writes, mirrored over the 32 KB window.
      m.memory.Write(kVramBase + static_cast<uint32_t>(rng() % 0x8000), static_cast<uint8_t>(rng()));
    }
    if (rng() % 3 == 0) {
      live.presenter.ShowNow();
      ASSERT_EQ(std::memcmp(live.presenter.shown().memory.Vram(), m.memory.Vram(), kVramSize), 0) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace pc89

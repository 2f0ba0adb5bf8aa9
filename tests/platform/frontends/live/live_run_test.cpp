// The live run on a fake host clock, with a real program: a front-end that
// does what the terminal and the window do (sleep until the plan's wake-up,
// draw the picture LiveRun hands it) and records each frame with its host
// time. The byte editor's question must be on the screen while its bell
// sounds: the bell is 100 ms of work, so the program is far ahead of the
// host when the question is drawn.
#include "platform/frontends/live/live_run.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "memtools/byte_editor.h"
#include "platform/frontends/frontend.h"
#include "platform/machine/keymap.h"
#include "platform/render/raster.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/session.h"
#include "platform/runtime/system.h"
#include "platform/stops/stops.h"

namespace pc89 {
namespace {

int64_t g_host = 5'000'000;
int64_t FakeHostUs() { return g_host; }

class FakeLiveFrontend final : public Frontend {
 public:
  struct Shown {
    int64_t host;
    std::string text;
  };
  std::vector<std::pair<int64_t, Key>> keys;  // host time, key
  std::vector<Shown> frames;
  int64_t end_us = kForever;  // the host time the run stops once the keys have run out

  bool Start(Machine& m, std::string&) override {
    LiveRunOptions o;
    o.host_us = FakeHostUs;
    live.Start(m, o);
    return true;
  }
  int Finish(Machine&, int code) override {
    live.End();
    return code;
  }
  void Poll(Machine& m, PollKind) override { Turn(m); }

 protected:
  void TakeInput(Machine& m, WaitKind, bool) override { Turn(m); }
  bool Sleep(Machine& m, int64_t deadline, WaitKind) override {
    const int64_t next_key = keys.empty() ? kForever : std::max(keys.front().first, g_host);
    const int64_t wake = live.PlanWake(m, deadline, next_key, g_host);
    if (keys.empty() && wake > end_us) {
      m.RequestStop(stops::ScriptDone());  // the keys have run out, and a second more
      return false;
    }
    g_host = std::max(g_host, wake);
    return true;
  }

 private:
  void Turn(Machine& m) {
    while (!keys.empty() && keys.front().first <= g_host) {
      m.keyboard.Press(keys.front().second);
      keys.erase(keys.begin());
    }
    if (live.FrameDue(g_host)) {
      live.TakeFrame(g_host);
      frames.push_back({g_host, ScreenText(live.picture())});
    }
  }
  LiveRun live;
};

struct Tone {
  int64_t host;
  uint32_t hz;
};

// Runs the byte editor with `typed` keys, 300 ms of host time apart.
void RunEditor(const std::string& typed, FakeLiveFrontend& fe, std::vector<Tone>& tones) {
  Session session;
  Machine& m = session.machine;
  m.host = &fe;
  int64_t at = g_host + 300'000;
  for (size_t i = 0; i < typed.size(); ++i, at += 300'000) {
    Key k;
    if (typed[i] == '<') {
      const size_t end = typed.find('>', i);
      ASSERT_TRUE(NamedKey(typed.substr(i + 1, end - i - 1), k));
      i = end;
    } else {
      k = KeyForChar(static_cast<uint8_t>(typed[i]));
    }
    fe.keys.push_back({at, k});
  }
  fe.end_us = at + 1'000'000;
  std::string error;
  ASSERT_TRUE(fe.Start(m, error));
  m.speaker.SetListener([&](const ToneChange& c) { tones.push_back({m.clock.HostTimeAt(c.time_us), c.hz}); });
  SetCurrent(&session);
  InitConsole();
  try {
    byte_editor::Main();
  } catch (const ProgramExit&) {
  }
  fe.Finish(m, 0);
  SetCurrent(nullptr);
}

TEST(LiveRun, TheByteEditorsQuestionShowsWhileItsBellSounds) {
  FakeLiveFrontend fe;
  std::vector<Tone> tones;
  RunEditor("0050<Enter>0000<Enter>1<Enter>M<Enter>S<F10>", fe, tones);
  // The bell after the question: the last tone of 800 Hz, and its end.
  ASSERT_GE(tones.size(), 2u);
  const Tone bell = tones[tones.size() - 2], after = tones.back();
  ASSERT_EQ(bell.hz, 800u);
  ASSERT_EQ(after.hz, 0u);
  EXPECT_EQ(after.host - bell.host, 100'000);
  int64_t shown = -1;
  for (const auto& f : fe.frames)
    if (f.text.find("¿Modifica otro BYTE?") != std::string::npos) {
      shown = f.host;
      break;
    }
  ASSERT_GE(shown, 0) << "the question was never shown";
  EXPECT_GE(shown, bell.host - Presenter::kDisplayPeriodUs);
  EXPECT_LE(shown, bell.host + Presenter::kDisplayPeriodUs);
}

}  // namespace
}  // namespace pc89

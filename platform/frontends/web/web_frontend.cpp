#include "platform/frontends/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/frontends/live/live_run.h"
#include "platform/frontends/web/web_keys.h"
#include "platform/frontends/web/web_player.h"
#include "platform/frontends/web/web_text_view.h"
#include "platform/host/host_clock.h"
#include "platform/machine/machine.h"
#include "platform/render/raster.h"
#include "platform/sound/tone_player.h"
#include "platform/sound/voice.h"

// The page's side (web/src/page.js) gives these as Module.pc89*. The
// calls only go this way, so the page never needs a pointer into the
// running front-end.
// A frame as RGBA bytes, row by row.
EM_JS(void, pc89_js_frame, (const uint8_t* rgba, int width, int height),
      { Module.pc89Frame(rgba, width, height); });
// -1: nothing; 0x10000: Ctrl-Break; else character | scan << 8.
EM_JS(int, pc89_js_take_key, (), { return Module.pc89TakeKey(); });
// A tone change of emulated time `ms`, due `due_in_ms` from now on the host's clock.
EM_JS(void, pc89_js_tone, (double ms, int hz, double actual_hz, double due_in_ms),
      { Module.pc89Tone(ms, hz, actual_hz, due_in_ms); });
// Sleeps for `ms` or until the page wakes it: on Ctrl-Break always, on a key
// when `wake_on_key`. The only place where the program's stack is unwound.
// The page also learns the program's emulated time `at_ms`, and how far it
// goes meanwhile: at `speed` times the host's up to `until_ms` (no further
// than `at_ms` when the sleep is not a wait of the program's own).
EM_JS(void, pc89_js_sleep, (double ms, int wake_on_key, double at_ms, double until_ms, double speed), {
  Asyncify.handleSleep(function(wakeUp) {
    Module.pc89Sleep(ms, wake_on_key, wakeUp, { at: at_ms, until: until_ms, speed: speed });
  });
});
// 1 when the page shows blink steady (reduced motion, or its Blink switch).
EM_JS(int, pc89_js_steady, (), { return Module.pc89Steady() ? 1 : 0; });

// What a key the page has seen gives the PC: character | scan << 8, or -1
// for none (see web_keys.h). The page calls it for its pad and the keyboard.
extern "C" EMSCRIPTEN_KEEPALIVE int pc89_web_key(const char* name, const char* physical, int modifiers) {
  pc89::Key k;
  return pc89::WebKey(name, physical, modifiers, k) ? k.ch | k.scan << 8 : -1;
}

// The page plays the tones itself, with the same timing as the sound device:
// how late a tone sounds after its host time, how far the clocks may part
// before silence moves, and how long a tone ramps in or out. In seconds.
// The page reads the audio clock from the browser's output timestamp, which
// the browser brings up to date a block of samples at a time (some
// milliseconds): a tolerance below that would move the silence before every
// tone, so the page keeps 3 ms.
extern "C" EMSCRIPTEN_KEEPALIVE double pc89_web_tone_latency() {
  return pc89::TonePlayer::kLatencyUs / 1e6;
}
extern "C" EMSCRIPTEN_KEEPALIVE double pc89_web_tone_tolerance() {
  constexpr int64_t kPageToleranceUs = 3'000;
  return kPageToleranceUs / 1e6;
}
extern "C" EMSCRIPTEN_KEEPALIVE double pc89_web_tone_ramp() { return pc89::SquareVoice::kRampSeconds; }

namespace pc89 {

namespace {

// Work that never waits still gives the page a turn this often.
constexpr int64_t kMaxBusyUs = 50'000;
// A wait with no deadline still wakes now and then: the page's timers
// overflow past 24 days.
constexpr int64_t kLongestSleepUs = 1'000'000'000;
// Work this little ahead of real time is not slept off (the page's timers
// cannot sleep less than a few milliseconds).
constexpr int64_t kShortestPaceSleepUs = 1'000;

class WebFrontend final : public Frontend {
 public:
  explicit WebFrontend(const LiveOptions& options) : options_(options) {}

  bool Start(Machine& m, std::string& error) override {
    if (!player_.Load(error)) return false;
    LiveRunOptions live;
    live.speed = options_.speed;
    live_.Start(m, live);
    player_.Start(m);
    m.speaker.SetListener([&m](const ToneChange& c) {
      const double due_in_ms = static_cast<double>(m.clock.HostTimeAt(c.time_us) - HostMonotonicUs()) / 1000.0;
      pc89_js_tone(static_cast<double>(c.time_us / 1000), static_cast<int>(c.hz), c.ActualHz(), due_in_ms);
    });
    last_yield_us_ = HostMonotonicUs();
    return true;
  }

  int Finish(Machine& m, int exit_code) override {
    if (m.speaker.sounding()) m.speaker.Off(m.clock.Now());
    live_.End();
    Present(true);
    return exit_code;
  }

  void Abort(Machine& m) override { Finish(m, 1); }

  std::optional<uint32_t> ScriptSeed() const override { return player_.seed(); }

  void Poll(Machine& m, PollKind) override {
    TakeKeys(m);
    const int64_t now = HostMonotonicUs();
    if (live_.FrameDue(now)) Present(false);
    if (now - last_yield_us_ >= kMaxBusyUs) SleepOnPage(m, 0, true, m.clock.Now());
  }

 protected:
  void TakeInput(Machine& m, WaitKind, bool) override { TakeKeys(m); }

  bool Sleep(Machine& m, int64_t deadline, WaitKind kind) override {
    const int64_t now = HostMonotonicUs();
    int64_t wake = std::min(m.clock.HostTimeAt(deadline), now + kLongestSleepUs);
    if (kind == WaitKind::kPace) {
      if (wake - now < kShortestPaceSleepUs) {
        // Not slept off, so the page still needs its frames and its turns.
        Poll(m, PollKind::kWork);
        return false;
      }
    }
    Present(false);
    // A new frame at each picture due, and at each change of a blink that shows.
    wake = std::min(wake, pc89_js_steady() ? live_.presenter().NextDue() : live_.NextFrame(now));
    // Emulated time goes on in a wait of the program's own, as long as the
    // page has seen all it drew: else the page is told that it stands. Held
    // by a paused recording, what the page shows stands until play goes on.
    const bool goes_on = kind != WaitKind::kPace && live_.presenter().NextDue() == kForever;
    const int64_t until = m.clock.held() ? kForever : goes_on ? deadline : m.clock.Now();
    SleepOnPage(m, static_cast<double>(std::max<int64_t>(wake - now, 0)) / 1000.0, WantsKey(kind), until);
    return true;
  }

 private:
  static void TakeKeys(Machine& m) {
    for (int k = pc89_js_take_key(); k != -1; k = pc89_js_take_key()) {
      if (k == 0x10000)
        m.keyboard.PressBreak();
      else
        m.keyboard.Press(Key{static_cast<uint8_t>(k & 0xFF), static_cast<uint8_t>((k >> 8) & 0xFF)});
    }
  }

  // `until`: the emulated time the program may reach in the sleep.
  void SleepOnPage(Machine& m, double ms, bool wake_on_key, int64_t until) {
    const auto in_ms = [](int64_t t) {
      return t == kForever ? std::numeric_limits<double>::infinity() : static_cast<double>(t) / 1000.0;
    };
    pc89_js_sleep(ms, wake_on_key ? 1 : 0, in_ms(m.clock.Now()), in_ms(until), m.clock.speed());
    player_.AfterSleep(m, options_.speed);
    last_yield_us_ = HostMonotonicUs();
  }

  // Hands the page a new frame when the picture due has changed; the page
  // shows it at its next animation frame.
  void Present(bool force) {
    const int64_t now = HostMonotonicUs();
    const bool steady = pc89_js_steady();
    if (!force && steady == steady_ && !live_.FrameDue(now)) return;
    steady_ = steady;
    const RasterPhase phase = live_.TakeFrame(now);
    const Machine& m = live_.picture();
    RenderFrame(m, frame_, steady ? RasterPhase{} : phase);
    rgba_.resize(frame_.pixels.size() * 4);
    for (size_t i = 0; i < frame_.pixels.size(); ++i) {
      const Rgb c = kCgaPalette[frame_.pixels[i] & 15];
      rgba_[i * 4] = c.r;
      rgba_[i * 4 + 1] = c.g;
      rgba_[i * 4 + 2] = c.b;
      rgba_[i * 4 + 3] = 255;
    }
    pc89_js_frame(rgba_.data(), frame_.width, frame_.height);
    SendScreenText(m, live_.presenter().shown_tick(), text_);
  }

  LiveOptions options_;
  LiveRun live_;
  WebPlayer player_;
  Frame frame_;
  std::vector<uint8_t> rgba_;
  std::string text_;  // the screen's text as the page last had it
  bool steady_ = false;  // the last frame showed blink steady
  int64_t last_yield_us_ = 0;
};

}  // namespace

std::unique_ptr<Frontend> MakeWebFrontend(const LiveOptions& options, std::string&) {
  return std::make_unique<WebFrontend>(options);
}

}  // namespace pc89

#include "platform/frontends/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/frontends/web/web_keys.h"
#include "platform/machine/machine.h"
#include "platform/render/raster.h"

// The page's side (web/src/page.js) gives these as Module.pc89*. The
// calls only go this way, so the page never needs a pointer into the
// running front-end.
// A frame as RGBA bytes, row by row.
EM_JS(void, pc89_js_frame, (const uint8_t* rgba, int width, int height),
      { Module.pc89Frame(rgba, width, height); });
// -1: nothing; 0x10000: Ctrl-Break; else character | scan << 8.
EM_JS(int, pc89_js_take_key, (), { return Module.pc89TakeKey(); });
EM_JS(void, pc89_js_tone, (double ms, int hz, double actual_hz), { Module.pc89Tone(ms, hz, actual_hz); });
EM_JS(double, pc89_js_time_of_day_ms, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});
// Sleeps for `ms` or until the page wakes it: on Ctrl-Break always, on a key
// when `wake_on_key`. The only place where the program's stack is unwound.
EM_JS(void, pc89_js_sleep, (double ms, int wake_on_key),
      { Asyncify.handleSleep(function(wakeUp) { Module.pc89Sleep(ms, wake_on_key, wakeUp); }); });

// What a key the page has seen gives the PC: character | scan << 8, or -1
// for none (see web_keys.h). The page calls it for its pad and the keyboard.
extern "C" EMSCRIPTEN_KEEPALIVE int pc89_web_key(const char* name, const char* physical, int modifiers) {
  pc89::Key k;
  return pc89::WebKey(name, physical, modifiers, k) ? k.ch | k.scan << 8 : -1;
}

namespace pc89 {

namespace {

// The CGA's blink of characters (about 1.9 Hz) and of the cursor (twice that).
constexpr int64_t kBlinkHalfUs = 266'667;
constexpr int64_t kCursorHalfUs = 133'333;
// Frames are handed over at most this often while the program works.
constexpr int64_t kFrameUs = 16'000;
// Work that never waits still gives the page a turn this often.
constexpr int64_t kMaxBusyUs = 50'000;
// A wait with no deadline still wakes now and then: the page's timers
// overflow past 24 days.
constexpr int64_t kLongestSleepUs = 1'000'000'000;
// Work this little ahead of real time is not slept off (the page's timers
// cannot sleep less than a few milliseconds).
constexpr int64_t kShortestPaceSleepUs = 1'000;

int64_t HostUs() { return static_cast<int64_t>(std::llround(emscripten_get_now() * 1000.0)); }

class WebFrontend final : public Frontend {
 public:
  explicit WebFrontend(const RunOptions& options) : options_(options) {}

  bool Start(Machine& m, std::string&) override {
    m.clock.FollowHost(HostUs, options_.speed);
    m.clock.SetStartOfDay(static_cast<int64_t>(pc89_js_time_of_day_ms() * 1000.0));
    m.speaker.SetListener([](const ToneChange& c) {
      pc89_js_tone(static_cast<double>(c.time_us / 1000), static_cast<int>(c.hz), c.ActualHz());
    });
    last_yield_us_ = HostUs();
    return true;
  }

  int Finish(Machine& m, int exit_code) override {
    if (m.speaker.sounding()) m.speaker.Off(m.clock.Now());
    Present(m, true);
    return exit_code;
  }

  void Abort(Machine& m) override { Finish(m, 1); }

  void Wait(Machine& m, int64_t deadline, WaitKind kind) override {
    const bool wants_key = kind == WaitKind::kKey || kind == WaitKind::kPoll;
    for (;;) {
      TakeKeys(m);
      if (m.break_pending) return;
      if (wants_key && m.keyboard.HasKey()) return;
      if (m.clock.Now() >= deadline) return;
      const int64_t now = HostUs();
      int64_t wake = std::min(m.clock.HostTimeAt(deadline), now + kLongestSleepUs);
      if (kind == WaitKind::kPace) {
        if (wake - now < kShortestPaceSleepUs) {
          // Not slept off, so the page still needs its frames and its turns.
          Poll(m, PollKind::kWork);
          return;
        }
        // Drawing goes on after this: a frame at the usual rate is enough.
        if (now - last_present_us_ >= kFrameUs) Present(m, false);
      } else {
        Present(m, false);
      }
      // The text screen's cursor and blink need a new frame at each phase change.
      if (!m.video.graphics()) wake = std::min(wake, (now / kCursorHalfUs + 1) * kCursorHalfUs);
      Sleep(static_cast<double>(std::max<int64_t>(wake - now, 0)) / 1000.0, wants_key);
    }
  }

  void Poll(Machine& m, PollKind) override {
    TakeKeys(m);
    const int64_t now = HostUs();
    if (now - last_present_us_ >= kFrameUs) Present(m, false);
    if (now - last_yield_us_ >= kMaxBusyUs) Sleep(0, true);
  }

 private:
  static void TakeKeys(Machine& m) {
    for (int k = pc89_js_take_key(); k != -1; k = pc89_js_take_key()) {
      if (k == 0x10000)
        m.break_pending = true;
      else
        m.keyboard.Type(Key{static_cast<uint8_t>(k & 0xFF), static_cast<uint8_t>((k >> 8) & 0xFF)});
    }
  }

  void Sleep(double ms, bool wake_on_key) {
    pc89_js_sleep(ms, wake_on_key ? 1 : 0);
    last_yield_us_ = HostUs();
  }

  // Hands the page a new frame when the picture has changed.
  void Present(const Machine& m, bool force) {
    const int64_t now = HostUs();
    // The graphics screen neither blinks nor shows the cursor.
    const bool text = !m.video.graphics();
    const RasterPhase phase{!text || (now / kBlinkHalfUs) % 2 == 0, !text || (now / kCursorHalfUs) % 2 == 0};
    const uint64_t vram = m.memory.vram_generation(), video = m.video.generation();
    if (!force && presented_ && vram == vram_seen_ && video == video_seen_ && phase.blink_on == phase_.blink_on &&
        phase.cursor_on == phase_.cursor_on)
      return;
    RenderFrame(m, frame_, phase);
    rgba_.resize(frame_.pixels.size() * 4);
    for (size_t i = 0; i < frame_.pixels.size(); ++i) {
      const Rgb c = kCgaPalette[frame_.pixels[i] & 15];
      rgba_[i * 4] = c.r;
      rgba_[i * 4 + 1] = c.g;
      rgba_[i * 4 + 2] = c.b;
      rgba_[i * 4 + 3] = 255;
    }
    pc89_js_frame(rgba_.data(), frame_.width, frame_.height);
    presented_ = true;
    vram_seen_ = vram;
    video_seen_ = video;
    phase_ = phase;
    last_present_us_ = now;
  }

  RunOptions options_;
  Frame frame_;
  std::vector<uint8_t> rgba_;
  bool presented_ = false;
  uint64_t vram_seen_ = 0, video_seen_ = 0;
  RasterPhase phase_;
  int64_t last_present_us_ = 0;
  int64_t last_yield_us_ = 0;
};

}  // namespace

std::unique_ptr<Frontend> MakeWebFrontend(const RunOptions& options, std::string&) {
  return std::make_unique<WebFrontend>(options);
}

}  // namespace pc89

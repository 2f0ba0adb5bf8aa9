#include "platform/frontends/window/window_frontend.h"

#include <SDL.h>
#include <sys/time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/frontends/window/key_mapping.h"
#include "platform/frontends/window/screen.h"
#include "platform/machine/machine.h"
#include "platform/render/raster.h"
#include "platform/sound/speaker_output.h"
#include "platform/sound/wav_recorder.h"

namespace pc89 {

namespace {

int64_t MonotonicUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t LocalMicrosSinceMidnight() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  const time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1'000'000 + tv.tv_usec;
}

void NoLog(void*, int, SDL_LogPriority, const char*) {}

// The CGA's blinks count frames of its 60 Hz display: the cursor changes
// every 8 frames, blinking characters every 16.
constexpr int64_t kFrameUs = 1'000'000 / 60;
constexpr int64_t kCursorPeriodUs = 8'000'000 / 60;
constexpr int64_t kBlinkPeriodUs = 16'000'000 / 60;
// Input and frames are looked at no more often than this while the program works.
constexpr int64_t kServiceUs = 4'000;

bool IsModifier(SDL_Keycode k) {
  switch (k) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
      return true;
    default:
      return false;
  }
}

class WindowFrontend final : public Frontend {
 public:
  explicit WindowFrontend(const RunOptions& options)
      : options_(options), name_(options.program.empty() ? "pc89" : options.program) {}

  ~WindowFrontend() override { Shut(); }

  bool Start(Machine& m, std::string& error) override {
    SDL_LogSetOutputFunction(NoLog, nullptr);
    SDL_SetHint(SDL_HINT_APP_NAME, "pc89");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!InitVideo(error)) return false;
    // X11 has a window surface of its own, sent with shared memory; SDL would
    // otherwise put it in an OpenGL texture, many megabytes more for nothing.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!screen_.Open(name_ + " - pc89", error)) return false;
    if (!options_.wav.empty() && !wav_.Open(options_.wav, error)) return false;
    SDL_StartTextInput();

    m.clock.FollowHost(MonotonicUs, options_.speed);
    m.clock.SetStartOfDay(LocalMicrosSinceMidnight());
    start_us_ = MonotonicUs();
    Draw(m, start_us_);

    // After the first frame, so that opening the sound device never holds it up.
    sound_ = MakeSpeakerOutput(options_.mute);
    m.speaker.SetListener([this](const ToneChange& c) {
      sound_->Change(c);
      if (!options_.wav.empty()) wav_.Change(c);
    });
    return true;
  }

  int Finish(Machine& m, int exit_code) override {
    m.speaker.SetListener(nullptr);
    if (sound_) sound_->Change(ToneChange{m.clock.Now(), 0, 0});
    std::string error;
    bool ok = true;
    if (!options_.wav.empty()) ok = wav_.Close(m.clock.Now(), error);
    if (!ok) std::fprintf(stderr, "pc89: %s\n", error.c_str());
    if (!closed_) {
      // The last screen first, so that the title never announces the end
      // over a frame still held back by the frame rate.
      Draw(m, MonotonicUs());
      screen_.SetTitle(name_ + " - ended with exit code " + std::to_string(exit_code) + " - press a key to close");
      WaitForLastKey(m);
    }
    Shut();
    return ok || exit_code != 0 ? exit_code : 1;
  }

  void Abort(Machine& m) override {
    m.speaker.SetListener(nullptr);
    Shut();
  }

  void Wait(Machine& m, int64_t deadline, WaitKind kind) override {
    const bool wants_key = kind == WaitKind::kKey || kind == WaitKind::kPoll;
    for (;;) {
      const int64_t now = MonotonicUs();
      Service(m, now);
      if (m.break_pending) return;
      if (wants_key && m.keyboard.HasKey()) return;
      if (deadline != kForever && m.clock.Now() >= deadline) return;
      int64_t wake = NextWake(m, now);
      if (deadline != kForever) wake = std::min(wake, m.clock.HostTimeAt(deadline));
      SleepUntil(m, now, wake);
    }
  }

  void Poll(Machine& m, PollKind) override {
    const int64_t now = MonotonicUs();
    if (now < next_service_us_) return;
    Service(m, now);
  }

 private:
  // SDL's video on the desktop the environment names. SDL would otherwise
  // fall back to a window nobody sees; SDL_VIDEODRIVER still has its say.
  bool InitVideo(std::string& error) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    std::vector<const char*> drivers;
    if (chosen && *chosen) {
      drivers.push_back(nullptr);
    } else {
      if (const char* d = std::getenv("DISPLAY"); d && *d) drivers.push_back("x11");
      if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) drivers.push_back("wayland");
    }
    std::string why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    for (const char* d : drivers) {
      if (d) SDL_SetHint(SDL_HINT_VIDEODRIVER, d);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        video_ = true;
        return true;
      }
      why = SDL_GetError();
    }
    error = "no display for the window (" + why + "): run it on a desktop, or use --frontend terminal or headless";
    return false;
  }

  // Blocks in SDL until an event or `wake` (host time); takes the event in.
  void SleepUntil(Machine& m, int64_t now, int64_t wake) {
    int timeout = -1;
    if (wake != kForever) timeout = static_cast<int>(std::clamp<int64_t>((wake - now + 999) / 1000, 0, 1'000'000));
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout)) Handle(m, e);
  }

  void Service(Machine& m, int64_t now) {
    next_service_us_ = now + kServiceUs;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(m, e);
    if (sound_) {
      const std::string notice = sound_->TakeNotice();
      if (!notice.empty()) std::fprintf(stderr, "pc89: %s\n", notice.c_str());
    }
    if (FrameChanged(m, now)) {
      if (now - last_draw_us_ >= kFrameUs) Draw(m, now);
    } else if (need_present_) {
      screen_.Present();
      need_present_ = false;
    }
  }

  void Handle(Machine& m, const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        Close(m);
        return;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Close(m);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
          need_present_ = true;
        return;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT: {
        KeyInput in;
        keys_.Feed(e, in);
        if (in.toggle_fullscreen) screen_.ToggleFullscreen();
        if (in.ctrl_break) m.break_pending = true;
        if (!ending_)
          for (const Key& k : in.keys) m.keyboard.Type(k);
        if (ending_ && e.type == SDL_KEYDOWN && !e.key.repeat && !IsModifier(e.key.keysym.sym) &&
            !in.toggle_fullscreen)
          closed_ = true;
        return;
      }
      default:
        return;
    }
  }

  // Closing the window ends the program as Ctrl-Break does.
  void Close(Machine& m) {
    closed_ = true;
    m.break_pending = true;
  }

  // The blink phases as far as they show: a phase with nothing to blink
  // counts as always on, so it never asks for a frame.
  RasterPhase PhaseAt(const Machine& m, int64_t now, bool* blinks = nullptr, bool* cursor = nullptr) const {
    RasterPhase p;
    if (m.video.graphics()) return p;
    const Video& v = m.video;
    const bool has_cursor = !(v.cursor_start() & 0x20) && v.cursor_col() < kTextCols && v.cursor_row() < kTextRows;
    bool has_blink = false;
    if (v.blink_enabled())
      for (int row = 0; row < kTextRows && !has_blink; ++row)
        for (int col = 0; col < kTextCols && !has_blink; ++col) has_blink = v.Attr(col, row) & 0x80;
    const int64_t t = now - start_us_;
    if (has_cursor) p.cursor_on = (t / kCursorPeriodUs) % 2 == 0;
    if (has_blink) p.blink_on = (t / kBlinkPeriodUs) % 2 == 0;
    if (blinks) *blinks = has_blink;
    if (cursor) *cursor = has_cursor;
    return p;
  }

  bool FrameChanged(const Machine& m, int64_t now) const {
    const TurtleMarker& t = m.video.marker();
    const RasterPhase p = PhaseAt(m, now);
    return m.memory.vram_generation() != drawn_vram_ || m.video.generation() != drawn_video_ ||
           t.visible != drawn_marker_.visible || t.x != drawn_marker_.x || t.y != drawn_marker_.y ||
           t.heading != drawn_marker_.heading || p.blink_on != drawn_phase_.blink_on ||
           p.cursor_on != drawn_phase_.cursor_on;
  }

  // When the loop must wake up for the picture: a frame held back by the
  // frame rate, or the next blink.
  int64_t NextWake(const Machine& m, int64_t now) const {
    if (FrameChanged(m, now)) return last_draw_us_ + kFrameUs;
    bool blinks = false, cursor = false;
    PhaseAt(m, now, &blinks, &cursor);
    const int64_t period = cursor ? kCursorPeriodUs : blinks ? kBlinkPeriodUs : 0;
    if (!period) return kForever;
    const int64_t t = now - start_us_;
    return start_us_ + (t / period + 1) * period;
  }

  void Draw(const Machine& m, int64_t now) {
    drawn_phase_ = PhaseAt(m, now);
    drawn_vram_ = m.memory.vram_generation();
    drawn_video_ = m.video.generation();
    drawn_marker_ = m.video.marker();
    RenderFrame(m, frame_, drawn_phase_);
    screen_.Show(frame_);
    // Show redraws only what changed; a resized or uncovered window needs all.
    if (need_present_) screen_.Present();
    last_draw_us_ = now;
    need_present_ = false;
  }

  // The program has ended: its last screen stays, until a key or close.
  void WaitForLastKey(Machine& m) {
    ending_ = true;
    m.break_pending = false;
    while (!closed_) {
      const int64_t now = MonotonicUs();
      Service(m, now);
      if (closed_) break;
      SleepUntil(m, now, NextWake(m, now));
    }
  }

  void Shut() {
    sound_.reset();
    if (video_) screen_.Hide();
    screen_.Close();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
  }

  RunOptions options_;
  std::string name_;
  bool video_ = false;
  Screen screen_;
  KeyMapper keys_;
  std::unique_ptr<SpeakerOutput> sound_;
  WavRecorder wav_;
  Frame frame_;
  bool closed_ = false, ending_ = false, need_present_ = false;
  int64_t start_us_ = 0, last_draw_us_ = 0, next_service_us_ = 0;
  uint64_t drawn_vram_ = ~0ull, drawn_video_ = ~0ull;
  TurtleMarker drawn_marker_;
  RasterPhase drawn_phase_;
};

}  // namespace

std::unique_ptr<Frontend> MakeSdlWindowFrontend(const RunOptions& options, std::string&) {
  return std::make_unique<WindowFrontend>(options);
}

}  // namespace pc89

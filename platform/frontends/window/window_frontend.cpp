#include "platform/frontends/window/window_frontend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/frontends/window/key_mapping.h"
#include "platform/frontends/window/screen.h"
#include "platform/host/host_clock.h"
#include "platform/machine/machine.h"
#include "platform/render/raster.h"
#include "platform/render/screen_watch.h"
#include "platform/sound/speaker_outputs.h"

namespace pc89 {

namespace {

void NoLog(void*, int, SDL_LogPriority, const char*) {}

// At most a frame of the 60 Hz display the CGA drove.
constexpr int64_t kFrameUs = 1'000'000 / 60;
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
  explicit WindowFrontend(const LiveOptions& options)
      : options_(options), name_(options.title.empty() ? "pc89" : options.title) {}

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
    // The sound device itself loads at the first tone, so it never holds up the first frame.
    if (!speaker_.Open(m, {!options_.mute, options_.wav, ""}, error)) return false;
    SDL_StartTextInput();

    m.clock.FollowHost(HostMonotonicUs, options_.speed);
    m.clock.SetStartOfDay(HostMicrosSinceMidnight());
    const int64_t now = HostMonotonicUs();
    watch_.Start(now);
    Draw(m, now);
    return true;
  }

  int Finish(Machine& m, int exit_code) override {
    std::string error;
    const bool ok = speaker_.Close(m, error);
    if (!ok) std::fprintf(stderr, "pc89: %s\n", error.c_str());
    if (!closed_) {
      // The last screen first, so that the title never announces the end
      // over a frame still held back by the frame rate.
      Draw(m, HostMonotonicUs());
      screen_.SetTitle(name_ + " - ended with exit code " + std::to_string(exit_code) + " - press a key to close");
      WaitForLastKey(m);
    }
    Shut();
    // The recording's cut at 4 GiB, known only once it is closed.
    if (const std::string notice = speaker_.TakeNotice(); !notice.empty()) std::fprintf(stderr, "pc89: %s\n", notice.c_str());
    return exit_status::AfterOutputs(exit_code, ok);
  }

  void Abort(Machine& m) override {
    speaker_.Abandon(m);
    Shut();
  }

  void Poll(Machine& m, PollKind) override {
    const int64_t now = HostMonotonicUs();
    if (now < next_service_us_) return;
    Service(m, now);
  }

 protected:
  void TakeInput(Machine& m, WaitKind, bool) override {
    serviced_us_ = HostMonotonicUs();
    Service(m, serviced_us_);
  }

  bool Sleep(Machine& m, int64_t deadline, WaitKind) override {
    SleepUntil(m, serviced_us_, std::min(NextWake(m, serviced_us_), m.clock.HostTimeAt(deadline)));
    return true;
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
    if (const std::string notice = speaker_.TakeNotice(); !notice.empty()) std::fprintf(stderr, "pc89: %s\n", notice.c_str());
    if (watch_.Changed(m, now)) {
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
        if (in.ctrl_break) m.keyboard.PressBreak();
        if (!ending_)
          for (const Key& k : in.keys) m.keyboard.Press(k);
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
    m.keyboard.PressBreak();
  }

  // When the loop must wake up for the picture: a frame held back by the
  // frame rate, or the next blink.
  int64_t NextWake(const Machine& m, int64_t now) const {
    if (watch_.Changed(m, now)) return last_draw_us_ + kFrameUs;
    return watch_.NextPhaseChange(m, now);
  }

  void Draw(const Machine& m, int64_t now) {
    RenderFrame(m, frame_, watch_.Show(m, now));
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
      const int64_t now = HostMonotonicUs();
      Service(m, now);
      if (closed_) break;
      SleepUntil(m, now, NextWake(m, now));
    }
  }

  void Shut() {
    if (video_) screen_.Hide();
    screen_.Close();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
  }

  LiveOptions options_;
  std::string name_;
  bool video_ = false;
  Screen screen_;
  KeyMapper keys_;
  SpeakerOutputs speaker_;
  ScreenWatch watch_;
  Frame frame_;
  bool closed_ = false, ending_ = false, need_present_ = false;
  int64_t last_draw_us_ = 0, next_service_us_ = 0, serviced_us_ = 0;
};

}  // namespace

std::unique_ptr<Frontend> MakeSdlWindowFrontend(const LiveOptions& options, std::string&) {
  return std::make_unique<WindowFrontend>(options);
}

}  // namespace pc89

// The SDL2 module's entry for the window, looked up by name.
extern "C" __attribute__((visibility("default"))) pc89::Frontend* pc89_sdl_make_window_frontend(
    const pc89::LiveOptions* options, std::string* error) {
  return pc89::MakeSdlWindowFrontend(*options, *error).release();
}

#include "platform/frontends/window/window_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "platform/frontends/live/live_run.h"
#include "platform/frontends/player.h"
#include "platform/frontends/window/display_wait.h"
#include "platform/frontends/window/key_mapping.h"
#include "platform/frontends/window/screen.h"
#include "platform/frontends/window/screenshot.h"
#include "platform/host/host_clock.h"
#include "platform/host/stop_signals.h"
#include "platform/machine/machine.h"
#include "platform/render/changes.h"
#include "platform/render/raster.h"
#include "platform/stops/stops.h"

namespace pc89 {

namespace {

void NoLog(void*, int, SDL_LogPriority, const char*) {}

// How often a program that never sleeps has its input read.
constexpr int64_t kServiceUs = 1'000'000 / 60;
// How late a frame or a blink may come to share the next wake-up.
constexpr int64_t kLateUs = 4'000;
// How long the title names a screenshot.
constexpr int64_t kTitleNoticeUs = 3'000'000;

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
      : options_(options), name_(options.title.empty() ? "pc89" : options.title), title_(name_ + " - pc89") {}

  ~WindowFrontend() override { Shut(); }

  // Each entry point of the module catches what its code throws: nothing
  // may leave the module, whose C++ run time is its own.
  bool Start(Machine& m, std::string& error) override {
    try {
      return Open(m, error);
    } catch (const std::exception& e) {
      error = std::string("the window failed: ") + e.what();
    } catch (...) {
      error = "the window failed";
    }
    Shut();
    return false;
  }

  int Finish(Machine& m, int exit_code) override {
    int status = stops::kPlatformFault;
    Guard(m, [&] { status = End(m, exit_code); });
    Shut();
    return status;
  }

  void Abort(Machine&) override {
    live_.End();
    Shut();
  }

  bool PlaysSound() const override { return true; }

  bool WindowClosed() const override { return closed_ && !ending_; }

  void Poll(Machine& m, PollKind) override {
    const int64_t now = HostMonotonicUs();
    if (now < next_service_us_ && !live_.FrameDue(now)) return;
    // A program at work sleeps often for its pace, but a program that never
    // sleeps still has its input read and its frames drawn, once a frame.
    Guard(m, [&] { Service(m, now, true); });
  }

 protected:
  void TakeInput(Machine& m, WaitKind, bool) override {
    Guard(m, [&] { Service(m, HostMonotonicUs(), false); });
  }

  bool Sleep(Machine& m, int64_t deadline, WaitKind kind) override {
    const int64_t until = m.clock.HostTimeAt(deadline);
    // The pace's last stretch, shorter than a frame, is not slept: the
    // program goes on from the frame just drawn, a little further ahead,
    // and the wake-up it would have cost of its own is saved.
    if (kind == WaitKind::kPace && until - HostMonotonicUs() < live_.presenter().period_us()) return false;
    Guard(m, [&] { SleepUntil(until, kLateUs); });
    return true;
  }

 private:
  template <typename F>
  void Guard(Machine& m, F&& f) noexcept {
    try {
      f();
    } catch (const std::exception& e) {
      Fault(m, e.what());
    } catch (...) {
      Fault(m, "an unknown error");
    }
  }

  void Fault(Machine& m, const char* what) noexcept {
    if (!m.stop) std::fprintf(stderr, "pc89: the window failed: %s\n", what);
    m.RequestStop(stops::HostFault());
  }

  bool Open(Machine& m, std::string& error) {
    SDL_LogSetOutputFunction(NoLog, nullptr);
    SDL_SetHint(SDL_HINT_APP_NAME, "pc89");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SIGINT and SIGTERM would be a closed window (255); they are ours.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    signals_.emplace();
    if (StopSignals::WakeFd() < 0) {
      error = "cannot create a pipe for signals";
      return false;
    }
    if (!InitVideo(error)) return false;
    // X11 has a window surface of its own, sent with shared memory; SDL would
    // otherwise put it in an OpenGL texture, many megabytes more for nothing.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!screen_.Open(title_, error)) return false;
    wait_.Attach(screen_.window(), StopSignals::WakeFd());
    LiveRunOptions live;
    live.speed = options_.speed;
    live.display_period_us = DisplayPeriodUs();
    live.caught_signal = StopSignals::Caught;
    live_.Start(m, live);
    // The first frame before anything else that takes time (text input may
    // talk to an input method over D-Bus).
    Draw(HostMonotonicUs());
    SDL_StartTextInput();
    return true;
  }

  int End(Machine& m, int exit_code) {
    live_.End();
    if (!closed_ && !m.stop) {
      // The last screen first, so that the title never announces the end
      // over a frame still to come.
      Draw(HostMonotonicUs());
      title_until_us_ = 0;
      title_ = name_ + " - ended with exit code " + std::to_string(exit_code) + " - press a key to close";
      screen_.SetTitle(title_);
      WaitForLastKey(m);
    }
    if (wait_.lost()) {
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr, "pc89: lost the display %s (its X server closed the connection); the window's run ended there\n",
                   display && *display ? display : "");
    }
    // A signal or a lost display while the last screen stood ends it as it
    // would have ended the program.
    if (m.stop && (stops::CauseOf(*m.stop) == stops::Cause::kFatalSignal ||
                   stops::CauseOf(*m.stop) == stops::Cause::kDisplayLost))
      exit_code = m.stop->status;
    return exit_code;
  }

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
    error = NotHere("no display for the window (" + why + "): run it on a desktop");
    return false;
  }

  // Blocks until input, a signal, host time `until`, or the window's own
  // next deadline (a frame held back, a blink, the title's notice) unless
  // that falls less than `late` before `until`: then it is done at the end,
  // one wake-up instead of two, for a picture a little late. A blink of
  // what is shown, come due while nothing else happened, is drawn here and
  // the wait goes on: the program still waits and nothing else can have
  // changed, so the blink costs its wake-up and its copy, no more.
  void SleepUntil(int64_t until, int64_t late) {
    for (;;) {
      const int64_t now = HostMonotonicUs();
      int64_t own = live_.NextFrame(now);
      if (title_until_us_) own = std::min(own, title_until_us_);
      const bool early = own < until && until - own > late;
      const int64_t wake = early ? own : until;
      wait_.Wait(wake == kForever ? -1 : std::max<int64_t>(wake - now, 0));
      if (!early || !wait_.quiet() || title_until_us_ || player_ || need_present_) return;
      const int64_t woke = HostMonotonicUs();
      // A picture due goes the usual way, with the clock brought up first.
      if (live_.presenter().NextDue() <= woke) return;
      if (live_.FrameDue(woke) && !ReplayBlink(woke)) Draw(woke);
    }
  }

  // A blink of the picture shown, from one phase to another as drawn
  // before: shown again from what the display kept, with nothing rendered.
  // The raster catches up when it is next needed. False: draw it.
  bool ReplayBlink(int64_t now) {
    const Machine& picture = live_.picture();
    if (need_present_ || picture.memory.vram_generation() != picture_vram_ ||
        picture.video.generation() != picture_video_)
      return false;
    const RasterPhase phase = live_.TakeFrame(now);
    const Blink& b = blinks_[PhaseIndex(shown_phase_)][PhaseIndex(phase)];
    if (!b.known || !screen_.ShowKept(b.changed, picture_, phase)) return false;
    shown_phase_ = phase;
    raster_behind_ = true;
    return true;  // the wait it goes back to flushes the copy
  }

  static int PhaseIndex(RasterPhase p) { return p.cursor_on * 2 + p.blink_on; }

  // Brings the raster to what the window shows after blinks replayed,
  // with the picture they were of. Should the picture have moved on
  // meanwhile (the last screen shown at once), the window is drawn whole.
  void CatchUpRaster() {
    if (!raster_behind_) return;
    const Machine& picture = live_.picture();
    if (picture.memory.vram_generation() != picture_vram_ || picture.video.generation() != picture_video_)
      need_present_ = true;
    dirty_.Update(picture, shown_phase_, raster_);
    raster_behind_ = false;
  }

  // Takes in signals and events, and draws what is due. `look`: ask the
  // display for events even when no wait has found any.
  void Service(Machine& m, int64_t now, bool look) {
    next_service_us_ = now + kServiceUs;
    if (!m.stop && live_.TakeStop(m)) StopSignals::Drain();
    if (wait_.InputDue(look)) {
      SDL_Event e;
      while (!wait_.lost() && SDL_PollEvent(&e)) Handle(m, e);
      wait_.Drained();
    }
    if (wait_.lost()) {
      m.RequestStop(stops::DisplayLost());
      return;
    }
    if (player_ && !ending_) {
      // A recording's playing: its status in the title.
      std::string title = name_ + " - pc89 - " + player_->Status(m);
      if (title != title_) {
        title_ = std::move(title);
        if (!title_until_us_) screen_.SetTitle(title_);
      }
    }
    if (title_until_us_ && now >= title_until_us_) {
      title_until_us_ = 0;
      screen_.SetTitle(title_);
    }
    if (need_present_ || live_.FrameDue(now)) Draw(now);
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
        if (e.type != SDL_TEXTINPUT && e.key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN &&
            !(e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT))) {
          if (e.type == SDL_KEYDOWN && !e.key.repeat) Screenshot();
          return;
        }
        KeyInput in;
        keys_.Feed(e, in);
        if (in.toggle_fullscreen) screen_.ToggleFullscreen();
        if (in.ctrl_break && (!player_ || ending_ || !player_->TakeBreak(m))) m.keyboard.PressBreak();
        if (!ending_)
          for (const Key& k : in.keys)
            if (!player_ || !player_->TakeKey(m, k)) m.keyboard.Press(k);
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

  // The picture as it stands, into the current folder; the title names
  // both files for a moment.
  void Screenshot() {
    std::string saved, error;
    CatchUpRaster();
    if (SaveScreenshot(raster_, name_, ".", saved, error)) {
      screen_.SetTitle(title_ + " - saved " + saved + " and " + FourByThreeName(saved));
    } else {
      std::fprintf(stderr, "pc89: %s\n", error.c_str());
      screen_.SetTitle(title_ + " - " + error);
    }
    title_until_us_ = HostMonotonicUs() + kTitleNoticeUs;
  }

  // The display's own frame period, as the live run's; 60 Hz when it does not say.
  int64_t DisplayPeriodUs() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(screen_.window());
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24)
      return 1'000'000 / mode.refresh_rate;
    return Presenter::kDisplayPeriodUs;
  }

  // Brings the raster up to the picture due and sends what changed; all
  // of it when the window was resized or uncovered.
  void Draw(int64_t now) {
    CatchUpRaster();
    const RasterPhase phase = live_.TakeFrame(now);
    const Machine& picture = live_.picture();
    const std::vector<Rect>& changed = dirty_.Update(picture, phase, raster_);
    // A frame of the same picture differs only in its blink phases, which
    // the screen keeps on the display; what each blink changes is noted
    // for ReplayBlink.
    if (picture.memory.vram_generation() != picture_vram_ || picture.video.generation() != picture_video_) {
      picture_vram_ = picture.memory.vram_generation();
      picture_video_ = picture.video.generation();
      ++picture_;
      for (auto& from : blinks_)
        for (Blink& b : from) b.known = false;
    } else if (!need_present_) {
      Blink& b = blinks_[PhaseIndex(shown_phase_)][PhaseIndex(phase)];
      b.changed = changed;
      b.known = true;
    }
    shown_phase_ = phase;
    if (need_present_)
      screen_.Present(raster_);
    else
      screen_.Show(raster_, changed, picture_, phase);
    wait_.Flush();
    need_present_ = false;
  }

  // The program has ended: its last screen stays, until a key, a close or a
  // stop.
  void WaitForLastKey(Machine& m) {
    ending_ = true;
    m.break_pending = false;
    for (;;) {
      Service(m, HostMonotonicUs(), false);
      if (closed_ || m.stop) break;
      SleepUntil(kForever, kLateUs);
    }
  }

  void Shut() {
    wait_.Detach();
    // A display that is gone is left alone: SDL could only fail on it.
    if (wait_.lost()) {
      screen_.Abandon();
    } else {
      screen_.Close();
      if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    video_ = false;
    signals_.reset();
  }

  LiveOptions options_;
  std::string name_;
  std::string title_;  // what the title says but for a moment's notice
  bool video_ = false;
  std::optional<StopSignals> signals_;
  Screen screen_;
  DisplayWait wait_;
  KeyMapper keys_;
  LiveRun live_;
  DirtyRegion dirty_;
  Frame raster_;
  bool closed_ = false, ending_ = false, need_present_ = false;
  int64_t next_service_us_ = 0, title_until_us_ = 0;
  // What the picture drawn last was, and its number for the screen.
  uint64_t picture_vram_ = ~0ull, picture_video_ = ~0ull, picture_ = 0;
  // The phases last shown; whether the raster has yet to follow them.
  RasterPhase shown_phase_{};
  bool raster_behind_ = false;
  // What a blink of the picture changes, from one phase to another.
  struct Blink {
    bool known = false;
    std::vector<Rect> changed;
  };
  Blink blinks_[4][4];
};

}  // namespace

std::unique_ptr<Frontend> MakeSdlWindowFrontend(const LiveOptions& options, std::string&) {
  return std::make_unique<WindowFrontend>(options);
}

}  // namespace pc89

// The SDL2 module's entry for the window, looked up by name. Nothing thrown
// inside leaves it.
extern "C" __attribute__((visibility("default"))) pc89::Frontend* pc89_sdl_make_window_frontend(
    const pc89::LiveOptions* options, std::string* error) noexcept {
  try {
    return pc89::MakeSdlWindowFrontend(*options, *error).release();
  } catch (const std::exception& e) {
    *error = std::string("cannot start the window: ") + e.what();
  } catch (...) {
    *error = "cannot start the window";
  }
  return nullptr;
}

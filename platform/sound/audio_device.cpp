#include "platform/sound/audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/host/host_clock.h"
#include "platform/sound/tone_player.h"
#include "platform/sound/wav_recorder.h"

namespace pc89 {

namespace {

// The recording's rate, so that the device plays the recording's very samples.
constexpr int kWantRate = WavRecorder::kRate;

void NoLog(void*, int, SDL_LogPriority, const char*) {}

// The ALSA library reports a missing card on stderr by itself, which would
// scribble over the terminal front-end's screen; its error hook keeps it quiet.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void* SilenceAlsa() {
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(QuietAlsa);
  return lib;
}

// Opening a device takes tens of milliseconds, more with a sound server;
// changes that come meanwhile wait for it, at most this many, the oldest dropped first.
constexpr size_t kMaxEarly = 4096;
// Closing waits for this much silence after the last sound, so that what
// the device still holds when it goes (up to a buffer and what its server
// adds) is silence...
constexpr int64_t kTailUs = kDeviceBufferSamples * int64_t{1'000'000} / kWantRate + 20'000;
// ... but never longer than this past the last change's time.
constexpr int64_t kMostDrainUs = 250'000;

// How long the end of a run waits for a device still opening: a sound
// server that hangs there must not hang the exit.
constexpr int64_t kMostOpenWaitUs = 500'000;

// What the opening thread and the audio thread share with the output. The
// opener holds it too, so that an opener given up on (a sound server that
// hangs) still finds it when it returns, and closes what it opened.
struct DeviceState {
  std::mutex mu;  // guards what follows; held to hand over a change or render a buffer
  std::condition_variable opened;  // `opening` went false
  bool opening = true;
  bool abandoned = false;          // the output is gone: close whatever opens
  SDL_AudioDeviceID device = 0;
  std::optional<TonePlayer> player;
  std::deque<TimedTone> early;     // changes that came before the device opened
  std::string notice;
  std::atomic<bool> failed{false};

  static void Callback(void* self, Uint8* stream, int len) {
    auto* s = static_cast<DeviceState*>(self);
    const int64_t now = HostMonotonicUs();
    std::lock_guard<std::mutex> lock(s->mu);
    s->player->Fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)), now);
  }

  // On the opener's thread.
  void Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(SDL_GetError());
    SDL_AudioSpec want{}, have{};
    want.freq = kWantRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kDeviceBufferSamples;
    want.callback = &DeviceState::Callback;
    want.userdata = this;
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
      const std::string why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return Fail(why);
    }
    std::unique_lock<std::mutex> lock(mu);
    if (abandoned) {
      // Opened too late: the run has ended.
      lock.unlock();
      SDL_CloseAudioDevice(dev);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return Done();
    }
    player.emplace(have.freq);
    for (const TimedTone& t : early) player->Add(t);
    early.clear();
    device = dev;
    lock.unlock();
    SDL_PauseAudioDevice(dev, 0);
    Done();
  }

  void Fail(const std::string& why) {
    failed.store(true);
    {
      std::lock_guard<std::mutex> lock(mu);
      notice = "no sound: " + (why.empty() ? std::string("no sound device") : why);
      early.clear();
    }
    Done();
  }

  void Done() {
    std::lock_guard<std::mutex> lock(mu);
    opening = false;
    opened.notify_all();
  }

  bool Drained() {
    std::lock_guard<std::mutex> lock(mu);
    return player->idle() && player->silent_samples() * 1'000'000 >= kTailUs * player->sample_rate();
  }
};

class AudioDeviceOutput final : public SpeakerOutput {
 public:
  AudioDeviceOutput() : state_(std::make_shared<DeviceState>()) {
    // SDL's settings are made here, on the program's thread, as the window
    // front-end makes its own; the opener only opens.
    alsa_ = SilenceAlsa();
    SDL_LogSetOutputFunction(NoLog, nullptr);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "pc89");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "PC speaker");
    // Without a window, the signals belong to the front-end, not to SDL.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // News of devices coming and going would be posted from SDL's audio
    // threads, waking the window's wait from there, and could reach the X
    // server after the window is gone (a fatal BadWindow). Nobody reads it.
    SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
    SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
    opener_ = std::thread([state = state_] {
      state->Open();
      SDL_TLSCleanup();  // SDL's error text, kept per thread
    });
  }

  ~AudioDeviceOutput() override {
    DeviceState& s = *state_;
    {
      std::unique_lock<std::mutex> lock(s.mu);
      if (!s.opened.wait_for(lock, std::chrono::microseconds(kMostOpenWaitUs), [&] { return !s.opening; })) {
        // Still opening: left to finish on its own, and to close what it opens.
        s.abandoned = true;
        lock.unlock();
        opener_.detach();
        return;  // the ALSA library stays loaded for it
      }
    }
    opener_.join();
    if (s.device) {
      // Everything given is played; a tone with no end given ramps down now.
      if (last_hz_ > 0) {
        std::lock_guard<std::mutex> lock(s.mu);
        s.player->SilenceNow();
      }
      const int64_t give_up = std::max(HostMonotonicUs(), last_host_us_ + TonePlayer::kLatencyUs) + kMostDrainUs;
      while (!s.Drained() && HostMonotonicUs() < give_up) SDL_Delay(2);
      SDL_CloseAudioDevice(s.device);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (alsa_) dlclose(alsa_);
  }

  void Change(const TimedTone& t) override {
    last_hz_ = t.hz;
    last_host_us_ = t.host_us;
    DeviceState& s = *state_;
    if (s.failed.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.player) {
      s.player->Add(t);
    } else {
      // Bounded as the player's own queue is: the oldest go, so the last
      // change, which says what sounds now, is always kept.
      if (s.early.size() == kMaxEarly) s.early.pop_front();
      s.early.push_back(t);
    }
  }

  std::string TakeNotice() override {
    std::lock_guard<std::mutex> lock(state_->mu);
    std::string n;
    n.swap(state_->notice);
    return n;
  }

 private:
  std::shared_ptr<DeviceState> state_;
  std::thread opener_;
  void* alsa_ = nullptr;
  double last_hz_ = 0;        // the program's thread's
  int64_t last_host_us_ = 0;  // likewise
};

}  // namespace

std::unique_ptr<SpeakerOutput> MakeAudioDeviceOutput() { return std::make_unique<AudioDeviceOutput>(); }

}  // namespace pc89

// The SDL2 module's entry for the sound device, looked up by name.
extern "C" __attribute__((visibility("default"))) pc89::SpeakerOutput* pc89_sdl_make_audio_output() {
  return pc89::MakeAudioDeviceOutput().release();
}

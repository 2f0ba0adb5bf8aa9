#include "platform/sound/audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <deque>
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
constexpr int kBufferSamples = 512;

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
// the device still holds when it goes is silence...
constexpr int64_t kTailUs = 20'000;
// ... but never longer than this past the last change's time.
constexpr int64_t kMostDrainUs = 250'000;

class AudioDeviceOutput final : public SpeakerOutput {
 public:
  AudioDeviceOutput() {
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
    opener_ = std::thread([this] {
      Open();
      SDL_TLSCleanup();  // SDL's error text, kept per thread
    });
  }

  ~AudioDeviceOutput() override {
    opener_.join();
    if (device_) {
      // Everything given is played; a tone with no end given ramps down now.
      if (last_hz_ > 0) {
        std::lock_guard<std::mutex> lock(mu_);
        player_->SilenceNow();
      }
      const int64_t give_up = std::max(HostMonotonicUs(), last_host_us_ + TonePlayer::kLatencyUs) + kMostDrainUs;
      while (!Drained() && HostMonotonicUs() < give_up) SDL_Delay(2);
      SDL_CloseAudioDevice(device_);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (alsa_) dlclose(alsa_);
  }

  void Change(const TimedTone& t) override {
    last_hz_ = t.hz;
    last_host_us_ = t.host_us;
    if (failed_.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(mu_);
    if (player_) {
      player_->Add(t);
    } else {
      // Bounded as the player's own queue is: the oldest go, so the last
      // change, which says what sounds now, is always kept.
      if (early_.size() == kMaxEarly) early_.pop_front();
      early_.push_back(t);
    }
  }

  std::string TakeNotice() override {
    std::lock_guard<std::mutex> lock(mu_);
    std::string n;
    n.swap(notice_);
    return n;
  }

 private:
  void Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(SDL_GetError());
    SDL_AudioSpec want{}, have{};
    want.freq = kWantRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &AudioDeviceOutput::Callback;
    want.userdata = this;
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
      const std::string why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return Fail(why);
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      player_.emplace(have.freq);
      for (const TimedTone& t : early_) player_->Add(t);
      early_.clear();
    }
    device_ = dev;
    SDL_PauseAudioDevice(dev, 0);
  }

  void Fail(const std::string& why) {
    failed_.store(true);
    std::lock_guard<std::mutex> lock(mu_);
    notice_ = "no sound: " + (why.empty() ? std::string("no sound device") : why);
    early_.clear();
  }

  bool Drained() {
    std::lock_guard<std::mutex> lock(mu_);
    return player_->idle() && player_->silent_samples() * 1'000'000 >= kTailUs * player_->sample_rate();
  }

  static void Callback(void* self, Uint8* stream, int len) {
    static_cast<AudioDeviceOutput*>(self)->Fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
  }

  // Runs on the audio thread.
  void Fill(float* out, int n) {
    const int64_t now = HostMonotonicUs();
    std::lock_guard<std::mutex> lock(mu_);
    player_->Fill(out, n, now);
  }

  std::thread opener_;
  void* alsa_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  std::atomic<bool> failed_{false};
  double last_hz_ = 0;        // the program's thread's
  int64_t last_host_us_ = 0;  // likewise

  std::mutex mu_;  // guards what follows; held to hand over a change or render a buffer
  std::optional<TonePlayer> player_;
  std::deque<TimedTone> early_;  // changes that came before the device opened
  std::string notice_;
};

}  // namespace

std::unique_ptr<SpeakerOutput> MakeAudioDeviceOutput() { return std::make_unique<AudioDeviceOutput>(); }

}  // namespace pc89

// The SDL2 module's entry for the sound device, looked up by name.
extern "C" __attribute__((visibility("default"))) pc89::SpeakerOutput* pc89_sdl_make_audio_output() {
  return pc89::MakeAudioDeviceOutput().release();
}

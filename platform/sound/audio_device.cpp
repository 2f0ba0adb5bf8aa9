#include "platform/sound/audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/host/host_clock.h"
#include "platform/sound/voice.h"

namespace pc89 {

namespace {

constexpr int kWantRate = 48000;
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

struct Event {
  int64_t host_us;
  double hz;
};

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
      // Let a sounding tone ramp down rather than be cut off with a click.
      if (last_hz_ > 0) Change(ToneChange{0, 0, 0});
      for (int i = 0; i < 40 && (audible_.load() || Pending()); ++i) SDL_Delay(5);
      SDL_CloseAudioDevice(device_);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (alsa_) dlclose(alsa_);
  }

  void Change(const ToneChange& c) override {
    last_hz_ = c.ActualHz();
    if (failed_.load(std::memory_order_relaxed)) return;
    const Event e{HostMonotonicUs(), last_hz_};
    std::lock_guard<std::mutex> lock(mu_);
    if (count_ == queue_.size()) {  // the device has stalled: the oldest change goes
      head_ = (head_ + 1) % queue_.size();
      --count_;
    }
    queue_[(head_ + count_) % queue_.size()] = e;
    ++count_;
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
    voice_.emplace(have.freq);
    rate_ = have.freq;
    device_ = dev;
    SDL_PauseAudioDevice(dev, 0);
  }

  void Fail(const std::string& why) {
    failed_.store(true);
    std::lock_guard<std::mutex> lock(mu_);
    notice_ = "no sound: " + (why.empty() ? std::string("no sound device") : why);
    count_ = 0;
  }

  bool Pending() {
    std::lock_guard<std::mutex> lock(mu_);
    return count_ > 0;
  }

  static void Callback(void* self, Uint8* stream, int len) {
    static_cast<AudioDeviceOutput*>(self)->Fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
  }

  // Runs on the audio thread. A change lands one buffer after the time it
  // was made, so changes that came in while the last buffer was playing keep
  // their spacing inside this one.
  void Fill(float* out, int n) {
    const int64_t now = HostMonotonicUs();
    const int64_t lead = static_cast<int64_t>(n) * 1'000'000 / rate_;
    std::array<std::pair<int, double>, 64> due;
    size_t ndue = 0;
    {
      std::lock_guard<std::mutex> lock(mu_);
      int last = 0;
      while (count_ > 0 && ndue < due.size()) {
        const Event& e = queue_[head_];
        int64_t at = (e.host_us + lead - now) * rate_ / 1'000'000;
        if (at >= n) break;
        if (at < last) at = last;
        last = static_cast<int>(at);
        due[ndue++] = {last, e.hz};
        head_ = (head_ + 1) % queue_.size();
        --count_;
      }
    }
    int pos = 0;
    for (size_t i = 0; i < ndue; ++i) {
      voice_->Render(out + pos, due[i].first - pos);
      pos = due[i].first;
      voice_->SetTone(due[i].second);
    }
    voice_->Render(out + pos, n - pos);
    audible_.store(voice_->audible());
  }

  std::thread opener_;
  void* alsa_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = kWantRate;
  std::optional<SquareVoice> voice_;  // the audio thread's alone once the device runs
  std::atomic<bool> failed_{false};
  std::atomic<bool> audible_{false};
  double last_hz_ = 0;  // the program's thread's

  std::mutex mu_;  // guards what follows; held only to move a few events
  std::array<Event, 1024> queue_{};
  size_t head_ = 0, count_ = 0;
  std::string notice_;
};

}  // namespace

std::unique_ptr<SpeakerOutput> MakeAudioDeviceOutput() { return std::make_unique<AudioDeviceOutput>(); }

}  // namespace pc89

// The SDL2 module's entry for the sound device, looked up by name.
extern "C" __attribute__((visibility("default"))) pc89::SpeakerOutput* pc89_sdl_make_audio_output() {
  return pc89::MakeAudioDeviceOutput().release();
}

#include "platform/sound/speaker_output.h"

#include <utility>

#include "platform/sdl/sdl_module.h"
#include "platform/sound/audio_device.h"

namespace pc89 {

namespace {

// Loads the sound device at the first tone, so that a program that never
// sounds never loads SDL2, and the first frame never waits for it.
class DeviceAtFirstTone final : public SpeakerOutput {
 public:
  void Change(const TimedTone& t) override {
    if (!device_ && !failed_ && t.hz > 0) {
      std::string error;
      if (auto make = reinterpret_cast<MakeAudioDeviceFn>(SdlModuleSymbol(kAudioDeviceSymbol, error)))
        device_.reset(make());
      if (!device_) {
        failed_ = true;
        notice_ = "no sound: " + error;
      }
    }
    if (device_) device_->Change(t);
  }
  std::string TakeNotice() override { return device_ ? device_->TakeNotice() : std::exchange(notice_, {}); }

 private:
  std::unique_ptr<SpeakerOutput> device_;
  bool failed_ = false;
  std::string notice_;
};

}  // namespace

std::unique_ptr<SpeakerOutput> MakeSpeakerOutput() { return std::make_unique<DeviceAtFirstTone>(); }

}  // namespace pc89

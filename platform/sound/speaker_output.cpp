#include "platform/sound/speaker_output.h"

#include "platform/sound/audio_device.h"

namespace pc89 {

namespace {
class SilentOutput final : public SpeakerOutput {
 public:
  void Change(const ToneChange&) override {}
  std::string TakeNotice() override { return {}; }
};
}  // namespace

std::unique_ptr<SpeakerOutput> MakeSpeakerOutput(bool mute) {
  if (mute) return std::make_unique<SilentOutput>();
  return MakeAudioDeviceOutput();
}

}  // namespace pc89

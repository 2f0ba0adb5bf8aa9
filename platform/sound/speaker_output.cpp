#include "platform/sound/speaker_output.h"

namespace pc89 {

namespace {
// Silence, until the sound device is written.
class SilentOutput final : public SpeakerOutput {
 public:
  void Change(const ToneChange&) override {}
  std::string TakeNotice() override { return {}; }
};
}  // namespace

std::unique_ptr<SpeakerOutput> MakeSpeakerOutput(bool) { return std::make_unique<SilentOutput>(); }

}  // namespace pc89

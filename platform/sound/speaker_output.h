// The speaker through the host's sound device, for the real-time front-ends
// (terminal and window). Opening never fails the program: no device, or a
// driver that will not open, is a one-line notice and silence.
#pragma once
#include <memory>
#include <string>

#include "platform/sound/tone_player.h"

namespace pc89 {

class SpeakerOutput {
 public:
  // Closing lets what was played be heard, and a tone still sounding ramp
  // down, before the device goes.
  virtual ~SpeakerOutput() = default;
  // A tone change from the machine's speaker (called on the program's thread).
  virtual void Change(const TimedTone& t) = 0;
  // A notice for the user, once (empty when there is none): "no sound: ...".
  virtual std::string TakeNotice() = 0;
};

// The device, loaded at the first tone (a muted run makes none).
std::unique_ptr<SpeakerOutput> MakeSpeakerOutput();

}  // namespace pc89

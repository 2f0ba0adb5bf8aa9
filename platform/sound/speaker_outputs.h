// Where the speaker goes besides the machine, for every front-end alike: the
// host's sound device (loaded at the first tone), a WAV recording, and a log
// of its changes. A file that cannot be written fails the run (see
// exit_status::AfterOutputs); no sound device is only a notice.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "platform/sound/speaker_output.h"
#include "platform/sound/wav_recorder.h"

namespace pc89 {

class Clock;
class Machine;

struct SpeakerOutputOptions {
  bool device = false;  // play it on the host's sound device
  std::string wav;      // record it to this WAV file
  std::string log;      // write one line per change, "<milliseconds> <hertz>"
};

class SpeakerOutputs {
 public:
  SpeakerOutputs() = default;
  SpeakerOutputs(const SpeakerOutputs&) = delete;
  SpeakerOutputs& operator=(const SpeakerOutputs&) = delete;
  ~SpeakerOutputs();

  // Opens the files and listens to the machine's speaker; false, with a
  // message naming the file, when one cannot be written.
  bool Open(Machine& m, const SpeakerOutputOptions& options, std::string& error);
  // The program has ended: stops listening, lets the device play what it
  // was given and ramp down a tone still sounding, closes it, and completes
  // the files. False, with a message naming the
  // file, when one could not be written.
  bool Close(Machine& m, std::string& error);
  // The run failed: stops listening and closes the device (a tone still
  // sounding ramps down at once); the files are left as they are.
  void Abandon(Machine& m);
  // The sound device's notice, once ("no sound: ..."); empty when there is none.
  std::string TakeNotice();

 private:
  static TimedTone Timed(const Clock& clock, const ToneChange& c);
  void Change(const Clock& clock, const ToneChange& c);

  std::unique_ptr<SpeakerOutput> device_;
  bool recording_ = false;
  WavRecorder wav_;
  FILE* log_ = nullptr;
  std::string log_path_;
  std::string notice_;  // the device's, once it is closed
};

}  // namespace pc89

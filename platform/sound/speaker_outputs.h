// Where the speaker goes besides the machine, for every front-end alike: the
// host's sound device (loaded at the first tone), a WAV recording, and a log
// of its changes, both through the one output writer. A file that cannot be
// written fails the run (see AfterOutputs in platform/stops/stops.h); no sound device,
// and a recording cut at the WAV format's 4 GiB, are only notices. While the
// clock is held (a paused --play) the device is silent, and the tone that
// sounded goes on at the release; the files, on emulated time, never see it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/outputs/output_file.h"
#include "platform/sound/speaker_output.h"
#include "platform/sound/wav_recorder.h"

namespace pc89 {

class Clock;
class Machine;

struct SpeakerOutputOptions {
  bool device = false;  // play it on the host's sound device
  std::string wav;      // record it to this WAV file
  std::string log;      // write one line per change, "<milliseconds> <hertz>"
  // The most sample bytes the recording takes: the format's limit, unless a
  // test asks for less.
  uint64_t wav_max_bytes = WavRecorder::kMaxDataBytes;
  // The device when `device` is set: the host's, unless a test gives its own.
  std::function<std::unique_ptr<SpeakerOutput>()> make_device = MakeSpeakerOutput;
};

class SpeakerOutputs {
 public:
  SpeakerOutputs() = default;
  SpeakerOutputs(const SpeakerOutputs&) = delete;
  SpeakerOutputs& operator=(const SpeakerOutputs&) = delete;
  ~SpeakerOutputs() = default;

  // Opens the files and listens to the machine's speaker; false, with a
  // message naming the file, when one cannot be written (then none is left).
  bool Open(Machine& m, const SpeakerOutputOptions& options, std::string& error);
  // The program has ended: stops listening, lets the device play what it
  // was given and ramp down a tone still sounding, closes it, and completes
  // both files, whatever became of the other. False, with a message naming
  // the file (a line for each), when one could not be written.
  bool Close(Machine& m, std::string& error);
  // The run failed: stops listening and closes the device (a tone still
  // sounding ramps down at once); the files are left as they are.
  void Abandon(Machine& m);
  // The sound device's notice, once ("no sound: ..."); after Close, also
  // the recording's cut at 4 GiB. Empty when there is none.
  std::string TakeNotice();

 private:
  static TimedTone Timed(const Clock& clock, const ToneChange& c);
  void Change(const Clock& clock, const ToneChange& c);
  void Hold(const Machine& m, bool held);

  std::unique_ptr<SpeakerOutput> device_;
  std::unique_ptr<WavRecorder> wav_;
  OutputFile log_;
  std::string notice_;  // the device's, once it is closed; the recording's
};

}  // namespace pc89

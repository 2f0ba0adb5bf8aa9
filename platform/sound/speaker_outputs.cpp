#include "platform/sound/speaker_outputs.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/machine/machine.h"

namespace pc89 {

namespace {

// Messages of more than one file: a line each, as the front-ends print
// the first ("pc89: MESSAGE").
void AddLine(std::string& to, const std::string& line) {
  if (line.empty()) return;
  if (!to.empty()) to += "\npc89: ";
  to += line;
}

}  // namespace

bool SpeakerOutputs::Open(Machine& m, const SpeakerOutputOptions& options, std::string& error) {
  if (!options.log.empty() && !log_.Open(options.log)) {
    error = log_.error();
    return false;
  }
  if (!options.wav.empty()) {
    wav_ = std::make_unique<WavRecorder>(options.wav_max_bytes);
    if (!wav_->Open(options.wav, error)) {
      log_.Abandon();
      wav_.reset();
      return false;
    }
  }
  if (options.device) {
    device_ = options.make_device();
    m.clock.SetHoldHandler([this, &m](bool held) { Hold(m, held); });
  }
  m.speaker.SetListener([this, &m](const ToneChange& c) { Change(m.clock, c); });
  return true;
}

TimedTone SpeakerOutputs::Timed(const Clock& clock, const ToneChange& c) {
  TimedTone t;
  t.play_us = clock.PlayUs(c.time_us);
  t.host_us = clock.HostTimeAt(c.time_us);
  t.hz = c.ActualHz();
  return t;
}

void SpeakerOutputs::Change(const Clock& clock, const ToneChange& c) {
  if (device_) device_->Change(Timed(clock, c));
  if (log_.is_open()) {
    char line[48];
    const int n = std::snprintf(line, sizeof line, "%lld %u\n", static_cast<long long>(c.time_us / 1000), c.hz);
    log_.Write(line, static_cast<size_t>(n));
  }
  if (wav_) wav_->Change(c);
}

// Emulated time stands still through a hold, but the host's sound device
// would go on playing the tone it was given: it is told of a silence where
// the hold begins and of the tone again where it ends, both at their play
// times, which go on across the hold.
void SpeakerOutputs::Hold(const Machine& m, bool held) {
  if (!device_ || !m.speaker.sounding()) return;
  ToneChange c = held ? ToneChange{} : m.speaker.current();
  c.time_us = m.clock.Now();
  device_->Change(Timed(m.clock, c));
}

bool SpeakerOutputs::Close(Machine& m, std::string& error) {
  // A tone that sounds as the program ends stops there, ramped down, on
  // the device and in the recording alike (which adds the ramp after the
  // end); the log ends with the program.
  if (device_ && m.speaker.sounding()) device_->Change(Timed(m.clock, ToneChange{m.clock.Now(), 0, 0}));
  Abandon(m);
  bool ok = true;
  if (log_.is_open() && !log_.Commit()) {
    AddLine(error, log_.error());
    ok = false;
  }
  if (wav_) {
    std::string wav_error;
    if (!wav_->Close(m.clock.Now(), wav_error)) {
      AddLine(error, wav_error);
      ok = false;
    }
    AddLine(notice_, wav_->TakeWarning());
    wav_.reset();
  }
  return ok;
}

void SpeakerOutputs::Abandon(Machine& m) {
  m.speaker.SetListener(nullptr);
  if (!device_) return;
  m.clock.SetHoldHandler(nullptr);
  // A notice the front-end has not taken yet outlives the device.
  if (notice_.empty()) notice_ = device_->TakeNotice();
  device_.reset();
}

std::string SpeakerOutputs::TakeNotice() {
  if (device_ && notice_.empty()) return device_->TakeNotice();
  return std::exchange(notice_, {});
}

}  // namespace pc89

#include "platform/sound/speaker_outputs.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/machine/machine.h"

namespace pc89 {

SpeakerOutputs::~SpeakerOutputs() {
  if (log_) std::fclose(log_);
}

bool SpeakerOutputs::Open(Machine& m, const SpeakerOutputOptions& options, std::string& error) {
  if (!options.log.empty()) {
    log_ = std::fopen(options.log.c_str(), "w");
    if (!log_) {
      error = "cannot write " + options.log + ": " + std::strerror(errno);
      return false;
    }
    log_path_ = options.log;
  }
  if (!options.wav.empty()) {
    if (!wav_.Open(options.wav, error)) return false;
    recording_ = true;
  }
  if (options.device) device_ = MakeSpeakerOutput(false);
  m.speaker.SetListener([this, &m](const ToneChange& c) { Change(m.clock, c); });
  return true;
}

TimedTone SpeakerOutputs::Timed(const Clock& clock, const ToneChange& c) {
  TimedTone t;
  const double speed = clock.speed();
  t.play_us = speed == 1.0 ? c.time_us : std::llround(static_cast<double>(c.time_us) / speed);
  t.host_us = clock.HostTimeAt(c.time_us);
  t.hz = c.ActualHz();
  return t;
}

void SpeakerOutputs::Change(const Clock& clock, const ToneChange& c) {
  if (device_) device_->Change(Timed(clock, c));
  if (log_) std::fprintf(log_, "%lld %u\n", static_cast<long long>(c.time_us / 1000), c.hz);
  if (recording_) wav_.Change(c);
}

bool SpeakerOutputs::Close(Machine& m, std::string& error) {
  // A tone that sounds as the program ends stops there, ramped down, on
  // the device only: the log and the recording end with the program.
  if (device_ && m.speaker.sounding()) device_->Change(Timed(m.clock, ToneChange{m.clock.Now(), 0, 0}));
  Abandon(m);
  bool ok = true;
  if (log_) {
    if (std::fclose(log_) != 0) {
      error = "cannot write " + log_path_ + ": " + std::strerror(errno);
      ok = false;
    }
    log_ = nullptr;
  }
  if (recording_) {
    ok &= wav_.Close(m.clock.Now(), error);
    recording_ = false;
  }
  return ok;
}

void SpeakerOutputs::Abandon(Machine& m) {
  m.speaker.SetListener(nullptr);
  if (!device_) return;
  // A notice the front-end has not taken yet outlives the device.
  if (notice_.empty()) notice_ = device_->TakeNotice();
  device_.reset();
}

std::string SpeakerOutputs::TakeNotice() {
  if (device_ && notice_.empty()) return device_->TakeNotice();
  return std::exchange(notice_, {});
}

}  // namespace pc89

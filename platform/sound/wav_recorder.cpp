#include "platform/sound/wav_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pc89 {

namespace {

// Cannot be mistaken for a real length: whole 16-bit samples make an even number of bytes, and
// this is odd.
constexpr uint32_t kUnknown = 0xFFFFFFFF;
static_assert(WavRecorder::kMaxDataBytes + WavRecorder::kHeaderBytes - 8 <= 0xFFFFFFFFull);

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// `data_bytes` kUnknown: a stream whose length is not known.
void Header(uint8_t* h, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file, so a recording with no samples has 36
  // here.
  Put32(h + 4, data_bytes == kUnknown ? kUnknown : data_bytes + WavRecorder::kHeaderBytes - 8);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, 1);
  Put32(h + 24, WavRecorder::kRate);
  Put32(h + 28, WavRecorder::kRate * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes);
}

}  // namespace

bool WavRecorder::Open(const std::string& path, std::string& error) {
  samples_ = 0;
  stopped_ = false;
  warning_.clear();
  if (file_.Open(path)) {
    // A regular file gets its sizes at the end; a stream never can.
    uint8_t h[kHeaderBytes];
    Header(h, file_.seekable() ? 0 : kUnknown);
    if (file_.Write(h, sizeof h)) return true;
  }
  error = file_.error();
  file_.Abandon();
  return false;
}

void WavRecorder::RenderUntil(int64_t us) {
  if (us <= 0) return;
  RenderSamples(static_cast<uint64_t>(us) * kRate / 1000000);
}

void WavRecorder::RenderSamples(uint64_t target) {
  if (!file_.is_open() || file_.failed() || stopped_) return;
  if (target > max_samples_) {
    target = max_samples_;
    stopped_ = true;
  }
  float wave[1024];
  uint8_t pcm[2048];  // little-endian, as WAV has it
  while (samples_ < target) {
    if (!voice_.audible()) {
      // Silence is zeros, written as they are: the silence before a tone is
      // written at the tone, on the program's thread, and two minutes of it
      // rendered sample by sample held the program up for tens of
      // milliseconds, past the time its next change was due at the device.
      static constexpr uint8_t kSilence[64 * 1024] = {};
      const uint64_t n = std::min<uint64_t>(target - samples_, sizeof kSilence / 2);
      if (!file_.Write(kSilence, static_cast<size_t>(n) * 2)) return;
      samples_ += n;
      continue;
    }
    const int n = static_cast<int>(std::min<uint64_t>(target - samples_, 1024));
    voice_.Render(wave, n);
    for (int i = 0; i < n; ++i) Put16(pcm + 2 * i, static_cast<uint16_t>(std::lround(wave[i] * 32767.0f)));
    if (!file_.Write(pcm, static_cast<size_t>(n) * 2)) return;
    samples_ += static_cast<uint64_t>(n);
  }
  if (stopped_) {
    const uint64_t s = samples_ / kRate;
    char when[32];
    std::snprintf(when, sizeof when, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                  static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    warning_ = file_.path() + ": the recording stopped at " + when + ", the WAV format's 4 GiB limit";
  }
}

void WavRecorder::Change(const ToneChange& c) {
  RenderUntil(c.time_us);
  voice_.SetTone(c.ActualHz());
}

bool WavRecorder::Close(int64_t end_us, std::string& error) {
  if (!file_.is_open()) return true;
  RenderUntil(end_us);
  // However the run ended, a tone still sounding (or still fading) ramps
  // down to silence after it, as the sound device's does: no click at the
  // end of the file.
  voice_.SetTone(0);
  const uint64_t ramp = static_cast<uint64_t>(std::ceil(SquareVoice::kRampSeconds * kRate)) + 1;
  for (uint64_t i = 0; i < ramp && voice_.audible(); ++i) RenderSamples(samples_ + 1);
  if (file_.seekable()) {
    uint8_t h[kHeaderBytes];
    Header(h, static_cast<uint32_t>(samples_ * 2));
    file_.WriteAt(0, h, sizeof h);
  }
  if (file_.Commit()) return true;
  error = file_.error();
  return false;
}

std::string WavRecorder::TakeWarning() {
  std::string w;
  w.swap(warning_);
  return w;
}

}  // namespace pc89

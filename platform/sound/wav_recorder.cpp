#include "platform/sound/wav_recorder.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstring>

namespace pc89 {

namespace {
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Header(uint8_t* h, uint32_t samples) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + samples * 2);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, 1);
  Put32(h + 24, WavRecorder::kRate);
  Put32(h + 28, WavRecorder::kRate * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, samples * 2);
}
}  // namespace

WavRecorder::~WavRecorder() {
  if (file_) std::fclose(file_);
}

bool WavRecorder::Open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  uint8_t h[44];
  Header(h, 0);
  std::fwrite(h, 1, sizeof h, file_);
  return true;
}

void WavRecorder::RenderUntil(int64_t us) {
  if (!file_ || us <= 0) return;
  const uint64_t target = static_cast<uint64_t>(us) * kRate / 1000000;
  float wave[1024];
  uint8_t pcm[2048];  // little-endian, as WAV has it
  while (samples_ < target) {
    const int n = static_cast<int>(std::min<uint64_t>(target - samples_, 1024));
    voice_.Render(wave, n);
    for (int i = 0; i < n; ++i) Put16(pcm + 2 * i, static_cast<uint16_t>(std::lround(wave[i] * 32767.0f)));
    std::fwrite(pcm, 2, static_cast<size_t>(n), file_);
    samples_ += static_cast<uint64_t>(n);
  }
}

void WavRecorder::Change(const ToneChange& c) {
  RenderUntil(c.time_us);
  voice_.SetTone(c.ActualHz());
}

bool WavRecorder::Close(int64_t end_us, std::string& error) {
  if (!file_) return true;
  RenderUntil(end_us);
  uint8_t h[44];
  Header(h, static_cast<uint32_t>(samples_));
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, file_);
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok) error = "cannot write " + path_ + ": " + std::strerror(errno);
  return ok;
}

}  // namespace pc89

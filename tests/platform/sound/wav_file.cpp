/*
 * Turns WAV bytes or raw floats into plain 16-bit samples, which Runs can then cut into stretches
 * at the zeros.
 */
#include "tests/platform/sound/wav_file.h"

#include <cmath>
#include <cstring>

namespace pc89::testing {

// Little-endian, so the loop starts at the last byte: 44 AC 00 00 (hex) gives 0xAC44, or 44100.
// The caller makes sure that four bytes exist at `at`.
uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

Wav ReadWav(const std::string& bytes) {
  Wav w;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0) return w;
  w.channels = static_cast<int>(Get32(bytes, 22) & 0xFFFF);
  w.rate = static_cast<int>(Get32(bytes, 24));
  w.bits = static_cast<int>(Get32(bytes, 34) & 0xFFFF);
  const uint32_t n = Get32(bytes, 40) / 2;
  // A length larger than the bytes present, such as a stream's 0xFFFFFFFF, leaves the format
  // fields set but no samples.
  if (bytes.size() < 44 + static_cast<size_t>(n) * 2) return w;
  for (uint32_t i = 0; i < n; ++i)
    w.samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) |
                                             static_cast<uint8_t>(bytes[45 + 2 * i]) << 8));
  return w;
}

int16_t AsPcm(float sample) { return static_cast<int16_t>(std::lround(sample * 32767.0f)); }

std::vector<int16_t> FloatSamples(const std::string& bytes) {
  std::vector<int16_t> out(bytes.size() / sizeof(float));
  for (size_t i = 0; i < out.size(); ++i) {
    float f;
    std::memcpy(&f, bytes.data() + i * sizeof f, sizeof f);
    out[i] = AsPcm(f);
  }
  return out;
}

std::vector<Run> Runs(const std::vector<int16_t>& samples) {
  std::vector<Run> runs;
  bool in = false;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) {
      in = false;
      continue;
    }
    // A run opens at the first nonzero sample after a zero: 0 5 6 0 7 gives runs starting at 1 and
    // 4.
    if (!in) runs.push_back({i, {}});
    in = true;
    runs.back().samples.push_back(samples[i]);
  }
  return runs;
}

}  // namespace pc89::testing

// The sound tests' reading of WAV files and of raw float samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc89::testing {

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

uint32_t Get32(const std::string& s, size_t at);
// The samples of a 16-bit PCM WAV file's bytes; none when it is not one.
Wav ReadWav(const std::string& bytes);
// Float samples in [-1, 1] as the WAV recording rounds them.
int16_t AsPcm(float sample);
// Raw 32-bit float samples (what SDL's disk driver writes), rounded so.
std::vector<int16_t> FloatSamples(const std::string& bytes);

// A stretch of sound between silences: where it starts, and its samples.
struct Run {
  size_t start = 0;
  std::vector<int16_t> samples;
};
// The stretches of samples that are not 0.
std::vector<Run> Runs(const std::vector<int16_t>& samples);

}  // namespace pc89::testing

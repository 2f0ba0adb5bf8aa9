// Records the speaker to a 16-bit PCM WAV file, rendered from the emulated
// clock's tone changes, so a recording is exact and repeatable.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/machine/speaker.h"

namespace pc89 {

class WavRecorder {
 public:
  static constexpr int kRate = 44100;
  ~WavRecorder();
  bool Open(const std::string& path, std::string& error);
  // A tone change at its emulated time; the samples up to it are written.
  void Change(const ToneChange& c);
  // Writes up to `end_us` and completes the file.
  bool Close(int64_t end_us, std::string& error);

 private:
  void RenderUntil(int64_t us);
  FILE* file_ = nullptr;
  std::string path_;
  uint64_t samples_ = 0;
  double phase_ = 0;
  double hz_ = 0;
};

}  // namespace pc89

// Records the speaker to a 16-bit PCM WAV file (mono, 44.1 kHz), rendered
// with the same voice the sound device plays, from the tone changes' emulated
// times: a recording is exact and repeatable.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/machine/speaker.h"
#include "platform/sound/voice.h"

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
  SquareVoice voice_{kRate};
};

}  // namespace pc89

// Records the speaker to a 16-bit PCM WAV file (mono, 44.1 kHz), rendered
// with the same voice the sound device plays, from the tone changes' emulated
// times: a recording is exact and repeatable. Written through the one output
// writer: a regular file gets its true sizes in the header at the end; a pipe
// or terminal gets "length unknown" (all sizes 0xFFFFFFFF), as streaming WAV
// writers do. At the format's 4 GiB the recording stops, complete up to there.
#pragma once
#include <cstdint>
#include <string>

#include "platform/machine/speaker.h"
#include "platform/outputs/output_file.h"
#include "platform/sound/voice.h"

namespace pc89 {

class WavRecorder {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kHeaderBytes = 44;
  // The most sample bytes a WAV file can hold: its sizes have 32 bits.
  static constexpr uint64_t kMaxDataBytes = (0xFFFFFFFFull - (kHeaderBytes - 8)) & ~1ull;

  // `max_data_bytes` is the format's limit unless a test asks for less.
  explicit WavRecorder(uint64_t max_data_bytes = kMaxDataBytes) : max_samples_(max_data_bytes / 2) {}
  bool Open(const std::string& path, std::string& error);
  // A tone change at its emulated time; the samples up to it are written.
  void Change(const ToneChange& c);
  // Writes up to `end_us`, then the ramp to silence of a tone that still
  // sounds, and completes the file. False, with the first
  // failure of the whole recording in `error`; then no file is left.
  bool Close(int64_t end_us, std::string& error);
  // The notice that the recording stopped at the size limit, once; then empty.
  std::string TakeWarning();

 private:
  void RenderUntil(int64_t us);
  void RenderSamples(uint64_t target);
  OutputFile file_;
  uint64_t max_samples_;
  uint64_t samples_ = 0;
  bool stopped_ = false;
  std::string warning_;
  SquareVoice voice_{kRate};
};

}  // namespace pc89

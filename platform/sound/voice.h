// The speaker's voice: a square wave at the frequency the timer makes
// (1193182 / divisor), rendered into sample buffers. Pure: no device, no
// clock; the sound device and the recorder both drive it, so what is heard
// and what is recorded are the same wave.
#pragma once
#include <cstdint>

namespace pc89 {

class SquareVoice {
 public:
  // Amplitude of the wave, as a fraction of full scale.
  static constexpr float kLevel = 0.25f;
  // Tones at or above this are beyond hearing (and beyond what the edge
  // smoothing can shape below the Nyquist limit): they are silence.
  static constexpr double kHighestHz = 16000.0;
  // Starting from and falling to silence take this long.
  static constexpr double kRampSeconds = 0.0015;

  explicit SquareVoice(int sample_rate);

  // The tone from now on; 0 is silence. The wave keeps its phase across
  // changes of frequency; starting from and falling to silence ramps the
  // level over kRampSeconds, so neither clicks.
  void SetTone(double hz);
  double tone() const { return hz_; }
  // True while anything but silence comes out (a tone, or a ramp down).
  bool audible() const { return hz_ > 0 || gain_ > 0; }

  // Renders `n` samples in [-kLevel, kLevel].
  void Render(float* out, int n);

  int sample_rate() const { return rate_; }

 private:
  int rate_;
  double hz_ = 0;        // the tone asked for
  double play_hz_ = 0;   // the tone the oscillator runs at (kept through a ramp down)
  double phase_ = 0;     // 0..1, the wave is high in the first half
  float gain_ = 0;       // ramp envelope, 0..1
  float ramp_step_;      // envelope change per sample
};

}  // namespace pc89

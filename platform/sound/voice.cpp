#include "platform/sound/voice.h"

#include <cmath>

namespace pc89 {

namespace {

// PolyBLEP residual: the difference between an ideal band-limited step and
// the naive one, spread over the sample either side of the edge. `t` is the
// phase distance from the edge (0..1), `dt` the phase advance per sample.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

SquareVoice::SquareVoice(int sample_rate)
    : rate_(sample_rate), ramp_step_(static_cast<float>(1.0 / (kRampSeconds * sample_rate))) {}

void SquareVoice::SetTone(double hz) {
  if (!(hz > 0) || hz >= kHighestHz) hz = 0;
  hz_ = hz;
  if (hz > 0) {
    // Coming out of silence the wave starts at the beginning of its cycle,
    // where it rises from zero with the ramp.
    if (gain_ == 0) phase_ = 0;
    play_hz_ = hz;
  }
}

void SquareVoice::Render(float* out, int n) {
  const float target = hz_ > 0 ? 1.0f : 0.0f;
  const double dt = play_hz_ / rate_;
  for (int i = 0; i < n; ++i) {
    if (gain_ < target) {
      gain_ += ramp_step_;
      if (gain_ > target) gain_ = target;
    } else if (gain_ > target) {
      gain_ -= ramp_step_;
      if (gain_ < target) gain_ = target;
    }
    if (gain_ == 0) {
      out[i] = 0;
      continue;
    }
    double v = phase_ < 0.5 ? 1.0 : -1.0;
    v += PolyBlep(phase_, dt);
    double down = phase_ + 0.5;
    if (down >= 1.0) down -= 1.0;
    v -= PolyBlep(down, dt);
    out[i] = static_cast<float>(v) * kLevel * gain_;
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= std::floor(phase_);
  }
}

}  // namespace pc89

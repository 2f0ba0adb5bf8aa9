#include "platform/sound/voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pc89 {
namespace {

constexpr int kRate = 44100;

std::vector<float> Render(SquareVoice& v, int n) {
  std::vector<float> out(static_cast<size_t>(n));
  v.Render(out.data(), n);
  return out;
}

int RisingEdges(const std::vector<float>& s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += s[i - 1] < 0 && s[i] >= 0;
  return n;
}

// Strength of frequency `hz` in `s`, by the Goertzel filter.
double Level(const std::vector<float>& s, double hz) {
  const double w = 2 * 3.14159265358979323846 * hz / kRate, k = 2 * std::cos(w);
  double a = 0, b = 0;
  for (float x : s) {
    const double c = x + k * a - b;
    b = a;
    a = c;
  }
  return std::sqrt(a * a + b * b - k * a * b) / static_cast<double>(s.size());
}

TEST(Voice, PlaysTheFrequencyAskedFor) {
  for (double hz : {20.0, 40.0, 440.13, 1000.0, 3005.5}) {
    SquareVoice v(kRate);
    v.SetTone(hz);
    const int edges = RisingEdges(Render(v, kRate));  // one second
    EXPECT_NEAR(edges, hz, 1.5) << hz;
  }
}

TEST(Voice, StartsAndStopsWithoutAStep) {
  SquareVoice v(kRate);
  v.SetTone(1000);
  const auto on = Render(v, 200);
  EXPECT_LT(std::fabs(on[0]), 0.01f);
  // The ramp: the first millisecond rises steadily, no jump to full level.
  for (int i = 1; i < 22; ++i) EXPECT_LT(std::fabs(on[i] - on[i - 1]), 0.02f) << i;
  EXPECT_NEAR(*std::max_element(on.begin() + 100, on.end()), SquareVoice::kLevel, 0.01f);

  v.SetTone(0);
  const auto off = Render(v, 200);
  const int ramp = static_cast<int>(0.002 * kRate);
  for (int i = ramp; i < 200; ++i) ASSERT_EQ(off[i], 0.0f) << i;
  // The last sound before silence is already faint.
  int last = ramp - 1;
  while (last > 0 && off[last] == 0) --last;
  EXPECT_LT(std::fabs(off[last]), 0.01f);
  EXPECT_FALSE(v.audible());
}

TEST(Voice, KeepsItsPhaseAcrossAChangeOfTone) {
  SquareVoice v(kRate);
  v.SetTone(440);
  const auto a = Render(v, 75);  // three quarters of a cycle: the low half
  ASSERT_LT(a.back(), -0.2f);
  v.SetTone(880);
  const auto b = Render(v, 3);
  // A wave that restarted its cycle would jump to the high half here.
  EXPECT_LT(b[0], -0.2f);
  EXPECT_LT(std::fabs(b[0] - a.back()), 0.02f);
}

TEST(Voice, ThreeKilohertzDoesNotAlias) {
  SquareVoice v(kRate);
  v.SetTone(3000);
  Render(v, 1000);  // past the ramp
  const auto s = Render(v, kRate / 2);
  const double fundamental = Level(s, 3000);
  // Harmonics past the Nyquist limit would fold back to these frequencies
  // (the 13th to 5100 Hz, the 11th to 11100 Hz, the 15th to 900 Hz).
  for (double alias : {5100.0, 11100.0, 900.0}) EXPECT_LT(Level(s, alias), fundamental * 0.01) << alias;
  // The true harmonics are there.
  EXPECT_GT(Level(s, 9000), fundamental * 0.2);
}

TEST(Voice, TonesBeyondHearingAreSilence) {
  SquareVoice v(kRate);
  v.SetTone(1193182);
  for (float x : Render(v, 100)) ASSERT_EQ(x, 0.0f);
}

}  // namespace
}  // namespace pc89

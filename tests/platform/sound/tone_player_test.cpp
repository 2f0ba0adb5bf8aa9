// The sound device's timing, on a fake device: whatever the pace hands the
// changes over, however late the device opens, however its clock runs, it
// plays the WAV recording's very samples, each tone at its host time plus the
// fixed latency.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine/speaker.h"
#include "platform/sound/audio_device.h"
#include "platform/sound/tone_player.h"
#include "platform/sound/wav_recorder.h"
#include "tests/platform/sound/wav_file.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

using testing::Runs;

constexpr int kRate = WavRecorder::kRate;
constexpr int kBuffer = kDeviceBufferSamples;  // as the sound device asks
constexpr int64_t kOriginUs = 7'000'000;  // the host time of emulated time 0

// What the rat and the fly sound: the rat's 1 ms beeps at 20 Hz every step,
// a 3000 Hz tone now and then, its celebration; the fly's tone changing at
// every step with no silence between; long silences of the rat's search.
std::vector<ToneChange> Program(int64_t seconds) {
  std::vector<ToneChange> changes;
  Speaker speaker;
  speaker.SetListener([&](const ToneChange& c) { changes.push_back(c); });
  int64_t t = 10'000;
  while (t < seconds * 1'000'000) {
    for (int step = 1; step <= 150; ++step, t += 9'600) {
      speaker.On(t, step % 10 == 0 ? 3000 : 20);
      speaker.Off(t + (step % 10 == 0 ? 6'100 : 1'000));
    }
    for (unsigned k = 1; k <= 3; ++k, t += 200'000) {
      speaker.On(t + 100'000, 3000);
      speaker.On(t + 200'000, 30 * k);
    }
    speaker.Off(t);
    t += 2'000'000;
    for (int step = 0; step < 40; ++step, t += 55'000) speaker.On(t, 40 + 37 * (step % 7));
    speaker.Off(t);
    t += 300'000;
  }
  return changes;
}

std::vector<int16_t> Recorded(const std::vector<ToneChange>& changes, int64_t end_us) {
  const std::string path = std::filesystem::temp_directory_path() / ("pc89-player-" + std::to_string(getpid()) + ".wav");
  WavRecorder wav;
  std::string error;
  EXPECT_TRUE(wav.Open(path, error)) << error;
  for (const ToneChange& c : changes) wav.Change(c);
  EXPECT_TRUE(wav.Close(end_us, error)) << error;
  testing::Wav w = testing::ReadWav(testing::ReadFileText(path));
  std::filesystem::remove(path);
  return w.samples;
}

// A device that holds one buffer: it asks for its first two at once, then
// for each as the one before it starts to be heard, later by its jitter.
struct FakeDevice {
  int64_t lead_us = 0;     // the program hands a change over up to this long before it is due
  int64_t jitter_us = 0;   // the device asks for each buffer up to this long late
  double ppm = 0;          // its sample clock runs this much fast (negative: slow)
  int64_t opens_us = 0;    // it asks for its first buffer this long after the first change is due
  int64_t calm_after_s = 0;  // from then on its jitter is an eighth (a sound server settling)
  int early_every = 0;     // every so many requests, one comes 2.5 ms before its time
  int64_t loses_at_s = 0;  // then it loses this much time (its server ran dry), heard later from then on
  int64_t loses_us = 0;
};

// How long the fake device holds what it is given before it is heard.
constexpr double kHeldUs = kBuffer * 1e6 / kRate;

// Plays `changes` through a player on the fake device; gives the samples and
// the host time at which the first sample is heard, and the sample period.
struct Heard {
  std::vector<int16_t> samples;
  double start_us = 0, period_us = 0;
  double lost_from = 1e300, lost_us = 0;  // samples from lost_from on are heard lost_us later
  double HostTimeOf(size_t i) const {
    const double at = start_us + static_cast<double>(i) * period_us;
    return at >= lost_from ? at + lost_us : at;
  }
};

Heard Played(const std::vector<ToneChange>& changes, const FakeDevice& d, int64_t end_us) {
  TonePlayer player(kRate);
  Heard heard;
  uint64_t random = 12345;
  const auto next = [&](int64_t range) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return range > 0 ? static_cast<int64_t>((random >> 33) % static_cast<uint64_t>(range + 1)) : 0;
  };
  heard.period_us = 1e6 / kRate / (1 + d.ppm * 1e-6);
  heard.start_us = static_cast<double>(kOriginUs + changes.front().time_us + d.opens_us);
  if (d.loses_us > 0) {
    heard.lost_from = heard.start_us + static_cast<double>(d.loses_at_s) * 1e6;
    heard.lost_us = static_cast<double>(d.loses_us);
  }
  size_t given = 0;
  float buf[kBuffer];
  for (int64_t k = 0; static_cast<int64_t>(heard.samples.size()) * 1'000'000 / kRate < end_us + 1'000'000; ++k) {
    const double on_time = std::max(heard.start_us, heard.HostTimeOf(static_cast<size_t>(k * kBuffer)) - kHeldUs);
    const bool calm = on_time - heard.start_us >= static_cast<double>(d.calm_after_s) * 1e6;
    int64_t host = static_cast<int64_t>(on_time) + next(calm ? d.jitter_us / 8 : d.jitter_us);
    if (d.early_every > 0 && k % d.early_every == d.early_every - 1) host -= 2'500;
    while (given < changes.size() && kOriginUs + changes[given].time_us - next(d.lead_us) <= host) {
      const ToneChange& c = changes[given++];
      player.Add(TimedTone{c.time_us, kOriginUs + c.time_us, c.ActualHz()});
    }
    player.Fill(buf, kBuffer, host);
    for (float f : buf) heard.samples.push_back(testing::AsPcm(f));
  }
  return heard;
}

struct Case {
  const char* what;
  FakeDevice device;
  int64_t seconds;
  double settles_s;  // from then on every tone is on time
};

void ExpectPlaysTheRecording(const Case& c) {
  const std::vector<ToneChange> changes = Program(c.seconds);
  const int64_t end = changes.back().time_us + 100'000;
  const std::vector<testing::Run> want = Runs(Recorded(changes, end));
  const Heard heard = Played(changes, c.device, end);
  const std::vector<testing::Run> got = Runs(heard.samples);
  ASSERT_EQ(got.size(), want.size());
  double worst = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].samples, want[i].samples) << "the tones of run " << i << " at sample " << want[i].start;
    // Its time: its emulated time plus the latency, plus what the device holds.
    const double due = kOriginUs + static_cast<double>(want[i].start) * 1e6 / kRate + TonePlayer::kLatencyUs + kHeldUs;
    const double at_s = static_cast<double>(want[i].start) / kRate;
    const bool settling = c.device.loses_us > 0 && at_s >= c.device.loses_at_s && at_s < c.device.loses_at_s + 4;
    if (at_s >= c.settles_s && !settling)
      worst = std::max(worst, std::abs(heard.HostTimeOf(got[i].start) - due));
  }
  // The device's jitter does not move the tones: the tolerance does, and
  // the device's rate while it is still being learned.
  EXPECT_LE(worst, static_cast<double>(TonePlayer::kToleranceUs + 1'000));
}

TEST(TonePlayer, PlaysTheRecordingsSamplesEachToneOnTime) {
  const Case cases[] = {
      {"changes handed over as they are due", {0, 0, 0, 0}, 8, 0},
      {"the old pace slack, 4 ms", {4'000, 500, 0, 0}, 8, 0},
      {"a pace slack of a few steps", {25'000, 500, 0, 0}, 8, 0},
      {"a pace slack beyond the latency", {60'000, 500, 0, 0}, 8, 0},
      {"a device that asks late by up to 3 ms", {25'000, 3'000, 0, 0}, 8, 0},
      {"a device that opens 300 ms after the first tone", {25'000, 500, 0, 300'000}, 8, 4},
      {"a device clock 1000 ppm fast, three minutes", {25'000, 500, 1000, 0}, 180, 0},
      {"a device clock 1000 ppm slow, three minutes", {25'000, 500, -1000, 0}, 180, 0},
      {"a device that asks up to 6 ms late for a minute, then up to 0.75 ms", {25'000, 6'000, 450, 0, 60}, 150, 0},
      {"a device that now and then asks 2.5 ms early", {25'000, 3'000, 450, 0, 0, 1000}, 60, 0},
      {"a device that loses 20 ms at 30 s, heard later from then on", {25'000, 3'000, 450, 0, 0, 0, 30, 20'000}, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectPlaysTheRecording(c);
  }
}

// A device that opens late plays the first tone whole, from its first
// sample, and then takes the delay back in the silences.
TEST(TonePlayer, TheFirstToneIsWholeWhenTheDeviceOpensLate) {
  const std::vector<ToneChange> changes = {{0, 440, static_cast<uint16_t>(kPitHz / 440)}, {500'000, 0, 0},
                                           {700'000, 880, static_cast<uint16_t>(kPitHz / 880)}, {800'000, 0, 0}};
  FakeDevice late;
  late.opens_us = 400'000;
  const std::vector<testing::Run> got = Runs(Played(changes, late, 4'000'000).samples);
  const std::vector<testing::Run> want = Runs(Recorded(changes, 1'000'000));
  ASSERT_EQ(got.size(), 2u);
  ASSERT_EQ(want.size(), 2u);
  EXPECT_LE(got[0].start, 1u);  // at once
  EXPECT_EQ(got[0].samples, want[0].samples);
  EXPECT_EQ(got[1].samples, want[1].samples);
  // Half the silence between them (200 ms) is given up.
  const auto gap = [](const std::vector<testing::Run>& r) {
    return static_cast<double>(r[1].start - (r[0].start + r[0].samples.size()));
  };
  EXPECT_NEAR(gap(got), gap(want) - kRate / 10.0, 1.0);
}

// Closing: a tone with no end ramps down over 1.5 ms from the next buffer.
TEST(TonePlayer, SilenceNowRampsDown) {
  TonePlayer player(kRate);
  float buf[kBuffer];
  player.Add(TimedTone{0, 1'000'000, 440});
  for (int64_t host = 1'000'000; host < 1'100'000; host += 11'000) player.Fill(buf, kBuffer, host);
  EXPECT_FALSE(player.idle());
  player.Add(TimedTone{2'000'000, 3'000'000, 880});
  player.SilenceNow();
  player.Fill(buf, kBuffer, 1'111'000);
  const int ramp = static_cast<int>(std::ceil(SquareVoice::kRampSeconds * kRate));
  for (int i = 0; i < ramp; ++i)
    EXPECT_LE(std::abs(buf[i]), SquareVoice::kLevel * static_cast<float>(ramp - i) / ramp + 1e-6f) << i;
  for (int i = ramp; i < kBuffer; ++i) ASSERT_EQ(buf[i], 0.0f) << i;
  EXPECT_TRUE(player.idle());
  EXPECT_GE(player.silent_samples(), kBuffer - ramp);
}

}  // namespace
}  // namespace pc89

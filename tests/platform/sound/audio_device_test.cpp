// The sound device never fails a program, and plays what it is given: SDL's
// disk driver writes every sample it pulls to a file, which holds the first
// tone whole and the last ramped down; a driver that cannot open gives one
// notice and silence.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/host/host_clock.h"
#include "platform/sound/speaker_output.h"
#include "platform/sound/voice.h"
#include "platform/sound/wav_recorder.h"
#include "tests/platform/sound/wav_file.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

using testing::Runs;

std::string NoticeWithin(SpeakerOutput& out, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    std::string n = out.TakeNotice();
    if (!n.empty()) return n;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

// A tone change of emulated time `ms`, due `ms` after host time `origin`.
TimedTone At(int64_t origin, int64_t ms, double hz) { return TimedTone{ms * 1000, origin + ms * 1000, hz}; }

// 30 ms of 440 Hz, handed over at once.
void Play(SpeakerOutput& out) {
  const int64_t origin = HostMonotonicUs();
  out.Change(At(origin, 0, 440));
  out.Change(At(origin, 30, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// What the device wrote.
std::vector<int16_t> DiskSamples(const std::string& path) { return testing::FloatSamples(testing::ReadFileText(path)); }

// The voice as the recording renders it: `samples` of `hz`, then the ramp.
std::vector<int16_t> Rendered(double hz, int samples) {
  SquareVoice voice(WavRecorder::kRate);
  std::vector<float> wave(static_cast<size_t>(samples) + 200);
  voice.SetTone(hz);
  voice.Render(wave.data(), samples);
  voice.SetTone(0);
  voice.Render(wave.data() + samples, 200);
  std::vector<int16_t> out;
  for (float f : wave) out.push_back(testing::AsPcm(f));
  // As a run: from the first sample that is not 0 to the last.
  while (!out.empty() && out.back() == 0) out.pop_back();
  out.erase(out.begin(), std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; }));
  return out;
}

struct DiskDriver : ::testing::Test {
  void SetUp() override {
    path = std::filesystem::temp_directory_path() / ("pc89-disk-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove(path); }
  std::string path;
};

// The device opens at the first tone, which still sounds whole; the second
// is still sounding when the output closes, and ramps down.
TEST_F(DiskDriver, TheFirstToneIsWholeAndTheLastRampsDown) {
  const double hz1 = static_cast<double>(kPitHz) / (kPitHz / 440), hz2 = static_cast<double>(kPitHz) / (kPitHz / 880);
  {
    auto out = MakeSpeakerOutput();
    const int64_t origin = HostMonotonicUs();
    out->Change(At(origin, 0, hz1));
    out->Change(At(origin, 200, 0));
    out->Change(At(origin, 250, hz2));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(out->TakeNotice(), "");
  }
  const std::vector<testing::Run> runs = Runs(DiskSamples(path));
  ASSERT_EQ(runs.size(), 2u) << "samples pulled: " << DiskSamples(path).size();
  EXPECT_EQ(runs[0].samples, Rendered(hz1, WavRecorder::kRate / 5));  // 200 ms, its ramp
  // The last: at 880 Hz to its end, which ramps down.
  const std::vector<int16_t>& last = runs[1].samples;
  const std::vector<int16_t> tone = Rendered(hz2, static_cast<int>(last.size()));
  ASSERT_GT(last.size(), static_cast<size_t>(WavRecorder::kRate / 10));
  // The ramp starts where the samples leave the tone. Its last sample may be
  // 0 (the wave crossing an edge there), which ends the run a sample sooner.
  const int ramp = static_cast<int>(std::ceil(SquareVoice::kRampSeconds * WavRecorder::kRate));
  const size_t full = static_cast<size_t>(std::mismatch(last.begin(), last.end(), tone.begin()).first - last.begin());
  ASSERT_GE(last.size() - full, static_cast<size_t>(ramp - 2)) << "the tone stops short";
  ASSERT_LE(last.size() - full, static_cast<size_t>(ramp)) << "the ramp is too long";
  for (size_t i = 0; full + i < last.size(); ++i) {
    const int bound =
        static_cast<int>(32767 * SquareVoice::kLevel * static_cast<float>(ramp - static_cast<int>(i)) / ramp) + 1;
    EXPECT_LE(std::abs(last[full + i]), bound) << i << " samples into the ramp";
  }
}

TEST_F(DiskDriver, PlaysOnAWorkingDriver) {
  {
    auto out = MakeSpeakerOutput();
    Play(*out);
    EXPECT_EQ(NoticeWithin(*out, 50), "");
  }
  const std::vector<testing::Run> runs = Runs(DiskSamples(path));
  ASSERT_EQ(runs.size(), 1u) << "the device pulled no tone";
  EXPECT_EQ(runs[0].samples, Rendered(static_cast<double>(440), WavRecorder::kRate * 30 / 1000));
}

// A device that hangs while it opens (here the disk driver's file is a FIFO
// nobody reads yet; a sound server that does not answer is the same) does
// not hold up the end of the run; once it opens, it is closed again.
TEST_F(DiskDriver, AnOpeningThatHangsDoesNotHoldUpTheEnd) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  {
    auto out = MakeSpeakerOutput();
    Play(*out);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The opener, given up on, opens now, and closes what it opened.
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char buf[4096];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  close(fd);
}

TEST(AudioDevice, ADriverThatFailsIsOneNoticeAndSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto out = MakeSpeakerOutput();
  Play(*out);
  const std::string notice = NoticeWithin(*out, 2000);
  EXPECT_EQ(notice.rfind("no sound: ", 0), 0u) << notice;
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  EXPECT_EQ(out->TakeNotice(), "");  // once
  Play(*out);
}

}  // namespace
}  // namespace pc89

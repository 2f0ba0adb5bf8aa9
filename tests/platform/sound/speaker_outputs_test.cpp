// The speaker's files through the one writer: the log and the recording,
// each completed whatever became of the other, and the recording's cut at
// the WAV format's limit said once; a held clock silences the device alone.
#include "platform/sound/speaker_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/sound/tone_player.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

struct SpeakerFiles : ::testing::Test {
  std::string dir;
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  void SetUp() override {
    char tmpl[] = "/tmp/pc89-speaker-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Play() {
    m->speaker.On(0, 440);
    m->speaker.Off(250'000);
    m->clock.AdvanceTo(1'000'000);
  }
};

// A muted run (or a headless one) opens no device: a sound system that
// cannot play says nothing.
TEST_F(SpeakerFiles, MuteOpensNothing) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SpeakerOutputs out;
  std::string error;
  SpeakerOutputOptions muted;
  muted.device = false;
  ASSERT_TRUE(out.Open(*m, muted, error)) << error;
  Play();
  ASSERT_TRUE(out.Close(*m, error)) << error;
  EXPECT_EQ(out.TakeNotice(), "");
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SpeakerFiles, TheCutAtTheLimitIsSaidOnce) {
  SpeakerOutputs out;
  std::string error;
  SpeakerOutputOptions o{.wav = dir + "/cut.wav", .log = dir + "/tones.log", .wav_max_bytes = 44100};
  ASSERT_TRUE(out.Open(*m, o, error)) << error;
  Play();
  ASSERT_TRUE(out.Close(*m, error)) << error;
  EXPECT_EQ(out.TakeNotice(), dir + "/cut.wav: the recording stopped at 0:00:00, the WAV format's 4 GiB limit");
  EXPECT_EQ(out.TakeNotice(), "");
  EXPECT_EQ(testing::ReadFileText(o.log), "0 440\n250 0\n");
  EXPECT_EQ(std::filesystem::file_size(o.wav), 44u + 44100u);
}

TEST_F(SpeakerFiles, EachFileFailsOnItsOwn) {
  SpeakerOutputs out;
  std::string error;
  ASSERT_TRUE(out.Open(*m, {.wav = dir + "/kept.wav", .log = "/dev/full"}, error)) << error;
  Play();
  EXPECT_FALSE(out.Close(*m, error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  EXPECT_EQ(std::filesystem::file_size(dir + "/kept.wav"), 44u + 88200u);

  SpeakerOutputs both;
  ASSERT_TRUE(both.Open(*m, {.wav = "/dev/full", .log = "/dev/full"}, error)) << error;
  Play();
  error.clear();
  EXPECT_FALSE(both.Close(*m, error));
  // A line each, as the front-ends print them.
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device\n"
                   "pc89: cannot write /dev/full: No space left on device");

  // A recording that cannot start leaves no log behind.
  SpeakerOutputs none;
  EXPECT_FALSE(none.Open(*m, {.wav = dir + "/no/such.wav", .log = dir + "/left.log"}, error));
  EXPECT_EQ(error, "cannot write " + dir + "/no/such.wav: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir + "/left.log"));
}

// A device that keeps what it is given.
struct KeptTones final : SpeakerOutput {
  explicit KeptTones(std::vector<TimedTone>& to) : to(to) {}
  void Change(const TimedTone& t) override { to.push_back(t); }
  std::string TakeNotice() override { return {}; }
  std::vector<TimedTone>& to;
};

// A paused playing: 440 Hz from 0, held at 100 ms for half a second of the
// host's, released, silenced at 200 ms. The device falls silent through the
// hold and plays the tone's last 100 ms after it; the recording and the log
// are those of the same run never held.
TEST_F(SpeakerFiles, AHoldSilencesTheDeviceAloneAndTheToneGoesOnAfter) {
  std::vector<TimedTone> tones;
  int64_t host = 1'000'000;
  m->clock.FollowHost([&] { return host; }, 1.0);
  SpeakerOutputs out;
  std::string error;
  SpeakerOutputOptions o{.device = true, .wav = dir + "/held.wav", .log = dir + "/held.log",
                         .make_device = [&] { return std::make_unique<KeptTones>(tones); }};
  ASSERT_TRUE(out.Open(*m, o, error)) << error;
  m->speaker.On(0, 440);
  host += 100'000;
  m->clock.CatchUp(kForever);
  m->clock.HoldAt(m->clock.Now());
  host += 500'000;
  m->clock.CatchUp(kForever);  // held: nothing moves
  m->clock.Release();
  host += 100'000;
  m->clock.AdvanceTo(200'000);
  m->speaker.Off(200'000);
  ASSERT_TRUE(out.Close(*m, error)) << error;

  const double hz = ToneChange{0, 440, static_cast<uint16_t>(kPitHz / 440)}.ActualHz();
  struct Want { int64_t play_ms, host_ms; double hz; };
  const Want want[] = {{0, 1000, hz}, {100, 1100, 0}, {600, 1600, hz}, {700, 1700, 0}};
  ASSERT_EQ(tones.size(), std::size(want));
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].play_us, want[i].play_ms * 1000) << i;
    EXPECT_EQ(tones[i].host_us, want[i].host_ms * 1000) << i;
    EXPECT_EQ(tones[i].hz, want[i].hz) << i;
  }

  // As a device renders them that holds one 10 ms block: heard from host
  // time 1 s on, each block asked for as the one before it starts.
  TonePlayer player(WavRecorder::kRate);
  for (const TimedTone& t : tones) player.Add(t);
  std::vector<float> heard;
  for (int64_t at = 1'000'000; at < 1'800'000; at += 10'000) {
    float block[441];
    player.Fill(block, 441, std::max<int64_t>(1'000'000, at - 10'000));
    heard.insert(heard.end(), block, block + 441);
  }
  auto loud = [&](int64_t from_ms, int64_t to_ms) {
    float most = 0;
    for (int64_t i = from_ms * 441 / 10; i < to_ms * 441 / 10; ++i) most = std::max(most, std::abs(heard[i]));
    return most;
  };
  const int64_t late = TonePlayer::kLatencyUs / 1000 + 10;
  EXPECT_GT(loud(late + 5, late + 95), 0.2f);
  EXPECT_EQ(loud(late + 105, late + 595), 0.0f);  // after the ramp down, silence
  EXPECT_GT(loud(late + 605, late + 695), 0.2f);
  EXPECT_EQ(loud(late + 705, 790), 0.0f);

  // The same run, never held.
  Machine plain;
  SpeakerOutputs same;
  ASSERT_TRUE(same.Open(plain, {.wav = dir + "/plain.wav", .log = dir + "/plain.log"}, error)) << error;
  plain.speaker.On(0, 440);
  plain.clock.AdvanceTo(200'000);
  plain.speaker.Off(200'000);
  ASSERT_TRUE(same.Close(plain, error)) << error;
  EXPECT_EQ(testing::ReadFileText(o.wav), testing::ReadFileText(dir + "/plain.wav"));
  EXPECT_EQ(testing::ReadFileText(o.log), testing::ReadFileText(dir + "/plain.log"));
}

}  // namespace
}  // namespace pc89

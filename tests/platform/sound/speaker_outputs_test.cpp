// The speaker's files through the one writer: the log and the recording,
// each completed whatever became of the other, and the recording's cut at
// the WAV format's limit said once.
#include "platform/sound/speaker_outputs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/machine/machine.h"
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

}  // namespace
}  // namespace pc89

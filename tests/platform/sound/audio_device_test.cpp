// The sound device never fails a program: SDL's dummy driver plays, a
// driver that cannot open gives one notice and silence.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sound/speaker_output.h"

namespace pc89 {
namespace {

std::string NoticeWithin(SpeakerOutput& out, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    std::string n = out.TakeNotice();
    if (!n.empty()) return n;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

void Play(SpeakerOutput& out) {
  out.Change(ToneChange{0, 440, 2711});
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  out.Change(ToneChange{30000, 0, 0});
}

TEST(AudioDevice, PlaysOnAWorkingDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto out = MakeSpeakerOutput(false);
  Play(*out);
  EXPECT_EQ(NoticeWithin(*out, 50), "");
}

TEST(AudioDevice, ADriverThatFailsIsOneNoticeAndSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto out = MakeSpeakerOutput(false);
  Play(*out);
  const std::string notice = NoticeWithin(*out, 2000);
  EXPECT_EQ(notice.rfind("no sound: ", 0), 0u) << notice;
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  EXPECT_EQ(out->TakeNotice(), "");  // once
  Play(*out);
}

TEST(AudioDevice, MuteOpensNothing) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto out = MakeSpeakerOutput(true);
  Play(*out);
  EXPECT_EQ(NoticeWithin(*out, 100), "");
}

}  // namespace
}  // namespace pc89

#include "platform/launch/options.h"

#include <gtest/gtest.h>

namespace pc89 {
namespace {

TEST(CommandLine, TakesEveryOption) {
  ParsedCommand c;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--frontend", "headless", "--speed=2", "--seed", "7", "--mute", "--wav", "a.wav",
                                "--keys", "1<Enter>", "--max-time", "60", "--screen-text", "s.txt", "--screen-attrs",
                                "s.attrs", "--screen-png", "s.png", "--sound-log", "s.log", "marquee"},
                               c, error))
      << error;
  EXPECT_EQ(c.program, "marquee");
  EXPECT_EQ(c.options.frontend, "headless");
  EXPECT_DOUBLE_EQ(c.options.speed, 2);
  EXPECT_EQ(*c.options.seed, 7u);
  EXPECT_TRUE(c.options.mute);
  EXPECT_EQ(c.options.wav, "a.wav");
  EXPECT_EQ(c.options.keys, "1<Enter>");
  EXPECT_DOUBLE_EQ(c.options.max_time, 60);
  EXPECT_EQ(c.options.sound_log, "s.log");
}

TEST(CommandLine, HeadlessOptionsChooseTheHeadlessFrontEnd) {
  ParsedCommand c;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--keys", "x", "fly"}, c, error));
  EXPECT_EQ(c.options.frontend, "headless");
}

TEST(CommandLine, RefusesWhatItCannotRun) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus", "fly"}, "unknown option '--bogus'"},
      {{"--frontend", "tv", "fly"}, "unknown front-end 'tv'"},
      {{"--speed", "0", "fly"}, "--speed"},
      {{"--speed", "fast", "fly"}, "--speed"},
      {{"--speed", "1e-300", "fly"}, "--speed"},
      {{"--speed", "1e300", "fly"}, "--speed"},
      {{"--seed", "-3", "fly"}, "--seed"},
      {{"--seed", "99999999999", "fly"}, "--seed"},
      {{"--max-time", "x", "fly"}, "--max-time"},
      {{"--wav"}, "needs a value"},
      {{"--wav", "", "fly"}, "needs a file name"},
      {{"--mute=yes", "fly"}, "takes no value"},
      {{}, "no program"},
      {{"fly", "marquee"}, "one program at a time"},
      {{"--frontend", "terminal", "--keys", "x", "fly"}, "only with --frontend headless"},
  };
  for (const auto& c : cases) {
    ParsedCommand p;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, p, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace pc89

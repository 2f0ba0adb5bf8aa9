/*
 * Checks the command-line parser by handing it argument lists and looking at the options or the
 * error text it gives back. One test passes a full command and reads every option back. Two walk
 * tables of accepted input, for the choice of front-end and for the limits of numbers, and the
 * last walks a table of refusals. Each row is parsed into a fresh result, so nothing left by one
 * row can satisfy the checks of the next.
 */
#include "platform/launch/options.h"

#include <gtest/gtest.h>

namespace pc89 {
namespace {

TEST(CommandLine, TakesEveryOption) {
  ParsedCommand c;
  std::string error;
  // Both ways of giving a value are mixed here: --speed=2 in one argument, the others in the
  // argument that follows. The assertion ends the test on a refusal, since the checks below,
  // seed's dereference among them, need a finished parse.
  ASSERT_TRUE(ParseCommandLine({"--frontend", "headless", "--speed=2", "--seed", "7", "--mute", "--wav", "a.wav",
                                "--keys", "1<Enter>", "--max-time", "60", "--screen-text", "s.txt", "--screen-attrs",
                                "s.attrs", "--screen-png", "s.png", "--screen-cursor", "s.cursor", "--sound-log",
                                "s.log", "--screen-gif", "s.gif", "--gif-scale", "4:3", "marquee"},
                               c, error))
      << error;
  EXPECT_EQ(c.options.program, "marquee");
  EXPECT_EQ(c.options.frontend, "headless");
  EXPECT_DOUBLE_EQ(c.options.speed, 2);
  EXPECT_EQ(*c.options.seed, 7u);
  EXPECT_TRUE(c.options.mute);
  EXPECT_EQ(c.options.wav, "a.wav");
  EXPECT_EQ(c.options.keys, "1<Enter>");
  EXPECT_DOUBLE_EQ(c.options.max_time, 60);
  // Each file in its own place: two outputs swapped would show here.
  EXPECT_EQ(c.options.screen_text, "s.txt");
  EXPECT_EQ(c.options.screen_attrs, "s.attrs");
  EXPECT_EQ(c.options.screen_png, "s.png");
  EXPECT_EQ(c.options.screen_cursor, "s.cursor");
  EXPECT_EQ(c.options.sound_log, "s.log");
  EXPECT_EQ(c.options.screen_gif, "s.gif");
  EXPECT_TRUE(c.options.gif_4_3);
}

// Only the options that script a run choose the headless front-end; the
// outputs are written in whichever front-end runs.
TEST(CommandLine, OnlyScriptingOptionsChooseTheFrontEnd) {
  // The last two rows name a front-end themselves, once after an output option and once before,
  // and that name must stand in either order.
  const struct {
    std::vector<std::string> args;
    const char* frontend;
  } cases[] = {
      {{"--keys", "x", "fly"}, "headless"},
      {{"--keys-file", "k.keys", "fly"}, "headless"},
      {{"--max-time", "5", "fly"}, "headless"},
      {{"--screen-gif", "f.gif", "--screen-text", "s.txt", "--screen-attrs", "s.attrs", "--screen-png", "s.png",
        "--screen-cursor", "s.cursor", "--sound-log", "s.log", "--wav", "s.wav", "--record-keys", "s.keys", "fly"},
       ""},
      {{"--screen-cursor", "c", "--frontend", "window", "fly"}, "window"},
      {{"--frontend", "terminal", "--screen-gif=f.gif", "--gif-scale", "native", "fly"}, "terminal"},
  };
  for (const auto& c : cases) {
    ParsedCommand p;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, p, error)) << error;
    // No two rows begin with the same argument, so args[0] is enough to tell which one failed.
    EXPECT_EQ(p.options.frontend, c.frontend) << c.args[0];
    // No row asks for 4:3: the last one says native outright, which must give the same false as
    // leaving --gif-scale out.
    EXPECT_FALSE(p.options.gif_4_3);
  }
}

// The bounds of the one grammar for numbers, taken.
TEST(CommandLine, TakesNumbersToTheirBounds) {
  // Values stay as text because the parser reads text: 007 must come out as decimal 7, its leading
  // zeros ignored.
  const struct {
    const char* option;
    const char* value;
    double want;
  } cases[] = {
      {"--speed", "0.000001", 1e-6}, {"--speed", "1000000", 1e6}, {"--speed", "2.5", 2.5},
      {"--max-time", "0.000001", 1e-6}, {"--max-time", "1000000000", 1e9}, {"--max-time", "007", 7},
  };
  for (const auto& c : cases) {
    ParsedCommand p;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({c.option, c.value, "fly"}, p, error)) << c.option << " " << c.value << ": " << error;
    // The std::string makes this compare characters; two const char* would compare addresses. Any
    // option other than --speed is read from max_time, so a row for a third option needs its own
    // case here.
    EXPECT_DOUBLE_EQ(std::string(c.option) == "--speed" ? p.options.speed : p.options.max_time, c.want) << c.value;
  }
}

// Order must not hide a conflict: --max-time 9 is refused even though --frontend window comes
// after it. Likewise -h counts as --help, and a second --mute is caught even after the program's
// name.
TEST(CommandLine, RefusesWhatItCannotRun) {
  const struct {
    std::vector<std::string> args;
    // A part of the message, not the whole: some rows name just the option, others pin the
    // wording.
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
      // The key script's grammar for numbers: no exponent, sign, bare point, or more than 6 decimals.
      {{"--max-time", "1e300", "fly"}, "--max-time takes a number of seconds from 0.000001 to 1000000000"},
      {{"--max-time", "1000000000.000001", "fly"}, "--max-time"},
      {{"--max-time", "0", "fly"}, "--max-time"},
      {{"--max-time", "+5", "fly"}, "--max-time"},
      {{"--speed", "0.0000001", "fly"}, "--speed"},
      {{"--speed", ".5", "fly"}, "--speed"},
      {{"--speed", "2.", "fly"}, "--speed"},
      {{"--speed", "1000000.1", "fly"}, "--speed"},
      {{"--seed", "1.0", "fly"}, "--seed"},
      {{"--wav"}, "needs a value"},
      {{"--wav", "", "fly"}, "needs a file name"},
      {{"--mute=yes", "fly"}, "takes no value"},
      {{}, "no program"},
      {{"fly", "marquee"}, "one program at a time"},
      {{"--frontend", "terminal", "--keys", "x", "fly"}, "--keys works only with --frontend headless, not terminal"},
      {{"--max-time", "9", "--frontend", "window", "fly"}, "--max-time works only with --frontend headless"},
      // Given twice, under either spelling: the last one would win unseen.
      {{"--keys", "AAAA", "--keys", "BBBB", "fly"}, "option --keys given twice"},
      {{"--frontend", "terminal", "--frontend=headless", "fly"}, "option --frontend given twice"},
      {{"-h", "--help"}, "option --help given twice"},
      {{"--mute", "fly", "--mute"}, "option --mute given twice"},
      {{"--gif-scale", "4:3", "fly"}, "give --screen-gif FILE too"},
      {{"--gif-scale", "2x", "--screen-gif", "f.gif", "fly"}, "--gif-scale takes native or 4:3"},
      {{"--speed", std::string(30000, '9'), "fly"}, "not '9999999999999999999999999999999999999999...'"},
  };
  for (const auto& c : cases) {
    ParsedCommand p;
    std::string error;
    // Labelled with the expected text because one row has no arguments, so args[0] would not
    // exist. EXPECT lets the remaining rows run after a failure.
    EXPECT_FALSE(ParseCommandLine(c.args, p, error)) << c.says;
    // An empty text is found in any string, so a row must say something for this check to mean
    // anything.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace pc89

// A session recorded with --record-keys and played back with --keys-file
// shows the same: every screen, tone and exit status. Sessions here are
// headless runs of hand-written scripts, whose keys go in whenever the
// buffer is empty (while the program works too), so the recording's
// timeline must put each at the same point of the program.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/keyscript/key_script.h"
#include "tests/support/headless_run.h"
#include "tools/pc89/programs.h"

namespace pc89 {
namespace {

using testing::HeadlessResult;
using testing::HeadlessRunOptions;
using testing::RunHeadless;

// Keys and pauses as a user gives them, Ctrl-Break seldom.
std::string RandomSession(uint32_t seed) {
  static const std::vector<std::string> kKeys = {
      "1", "2", "3", "4", "5", "9", "0", "A", "f", "s", "n", "S", "N", "x", " ", "<Enter>", "<Enter>", "<Enter>",
      "<Esc>", "<Left>", "<Right>", "<Up>", "<Down>", "<F9>", "<F10>", "<BS>", "<PgDn>", "<Ctrl-End>", "<Tab>"};
  std::mt19937 rng(seed);
  std::string keys;
  for (int i = 0; i < 300; ++i) {
    const unsigned r = rng() % 100;
    if (r < 80)
      keys += kKeys[rng() % kKeys.size()];
    else if (r < 99)
      keys += "<wait " + std::to_string(rng() % 3000 / 1000.0) + ">";
    else
      keys += "<Ctrl-Break>";
  }
  return keys;
}

struct Session {
  const char* program;
  std::string keys;
  std::optional<uint32_t> seed;
};

void ExpectReplaySame(const Session& s) {
  SCOPED_TRACE(std::string(s.program) + " " + s.keys.substr(0, 60));
  const ProgramEntry* p = FindProgram(s.program);
  ASSERT_NE(p, nullptr);
  HeadlessRunOptions o;
  o.keys = s.keys;
  o.seed = s.seed;
  o.max_time = 600;
  o.png = true;
  o.record = true;
  const HeadlessResult recorded = RunHeadless(p->main, o);
  ASSERT_EQ(recorded.recording.rfind("<seed ", 0), 0u) << recorded.recording.substr(0, 80);
  // Played back with no seed given: the recording's own.
  const std::string file = recorded.dir + "/played.keys";
  std::ofstream(file) << recorded.recording;
  HeadlessRunOptions replay;
  replay.keys_file = file;
  replay.seed = std::nullopt;
  replay.max_time = 600;
  replay.png = true;
  replay.record = true;
  const HeadlessResult played = RunHeadless(p->main, replay);
  EXPECT_EQ(played.exit_code, recorded.exit_code);
  EXPECT_EQ(played.rows, recorded.rows);
  EXPECT_EQ(played.attrs, recorded.attrs);
  EXPECT_TRUE(played.png_bytes == recorded.png_bytes) << "the last frames differ";
  EXPECT_EQ(played.sound_log, recorded.sound_log);
  // It ends as the session did, at the same time, which both recordings say.
  ScriptHeader session, replayed;
  std::string error;
  ASSERT_TRUE(CheckKeyScript(recorded.recording, session, error)) << error;
  ASSERT_TRUE(CheckKeyScript(played.recording, replayed, error)) << error;
  ASSERT_TRUE(session.end.has_value()) << recorded.recording.substr(recorded.recording.size() - 80);
  EXPECT_EQ(replayed.end, session.end);
  EXPECT_EQ(session.end->Status(), recorded.exit_code);
  EXPECT_FALSE(session.cut);
}

TEST(RecordReplay, HandWrittenSessionsPlayBackTheSame) {
  const Session sessions[] = {
      {"turtle_demos", "1<Enter>100<Enter>90<Enter>4<Enter>s<wait 1>2<Enter><wait 40>x<Enter>3<Enter><wait 3>y<Enter>4<Enter>", 3},
      // Keys while the fly flies and the rat runs, and a pause cut by Ctrl-Break.
      {"fly", "<wait 2.5>x<wait 1.25>y<wait 0.01>z<wait 30>q", std::nullopt},
      {"turtle_demos", "3<Enter><wait 7.3>k<Enter>2<Enter><wait 3><Ctrl-Break>", 9},
      {"marquee", "<wait 11>a<wait 0.3>b<wait 20><Esc>", std::nullopt},
      // The BIOS clock's ticks, dumped: the session's time of day goes with it.
      {"memory_viewer", "<time-of-day 13:30:00.25>0040<Enter>006C<Enter><wait 2>q", std::nullopt},
  };
  for (const Session& s : sessions) ExpectReplaySame(s);
}

TEST(RecordReplay, TheBiosClockStartsAtTheSessionsTimeOfDay) {
  HeadlessRunOptions o;
  o.keys = "<time-of-day 13:30:00.25>0040<Enter>006C<Enter>";
  o.record = true;
  const HeadlessResult r = RunHeadless(FindProgram("memory_viewer")->main, o);
  EXPECT_NE(r.recording.find("<time-of-day 13:30:00.250000>"), std::string::npos) << r.recording.substr(0, 80);
  // 13 h 30 min 0.25 s of 1193182/65536 ticks a second: 884,841 = 0D8069, low byte first.
  bool shown = false;
  for (const std::string& row : r.rows) shown = shown || row.find("69 80 0D 00") != std::string::npos;
  EXPECT_TRUE(shown) << "the tick count 0D8069 is not in the dump";
}

TEST(RecordReplay, RandomSessionsOfEveryProgramPlayBackTheSame) {
  size_t n = 0;
  const ProgramEntry* all = Programs(n);
  for (size_t i = 0; i < n; ++i)
    for (uint32_t seed = 1; seed <= 3; ++seed)
      ExpectReplaySame({all[i].name, RandomSession(seed * 100 + static_cast<uint32_t>(i)), seed});
}

TEST(RecordReplay, TheScriptsSeedIsTheRunsAndTheCommandLineWins) {
  const ProgramEntry* fly = FindProgram("fly");
  auto sound = [&](const std::string& keys, std::optional<uint32_t> seed) {
    HeadlessRunOptions o;
    o.keys = keys;
    o.seed = seed;
    o.max_time = 60;
    return RunHeadless(fly->main, o).sound_log;
  };
  const std::string seven = sound("<wait 50><Esc>", 7);
  EXPECT_EQ(sound("<seed 7><wait 50><Esc>", std::nullopt), seven);
  EXPECT_EQ(sound("<seed 8><wait 50><Esc>", 7), seven);
  EXPECT_NE(sound("<seed 8><wait 50><Esc>", std::nullopt), seven);
}

}  // namespace
}  // namespace pc89

// Soak: each program takes thousands of random keys (twenty fixed seeds) in
// bounded emulated time. It must end normally, by a run-time error of its
// own (reported on the screen), or still be waiting; never crash or fail in
// the platform. Under make sanitize this also shows that nothing reads
// outside the emulated memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tools/pc89/programs.h"

namespace {

using pc89::testing::HeadlessResult;
using pc89::testing::HeadlessRunOptions;
using pc89::testing::RunHeadless;

constexpr int kKeys = 3000;
constexpr double kMaxEmulatedSeconds = 3600;

// What a user types into these programs: short fields of hex digits ended
// by Enter, counts, the answer and menu letters, cursor and function keys,
// now and then a pause; Esc seldom, so runs go deep.
std::string RandomKeys(uint32_t seed) {
  static const char kHex[] = "0123456789ABCDEFabcdef";
  static const char kLetters[] = "SsNnMmTtUuFfxz ";
  static const std::vector<std::string> kSpecial = {
      "<Left>", "<Right>", "<F9>", "<F10>", "<Up>", "<Down>", "<PgUp>", "<PgDn>",
      "<Home>", "<End>",   "<Ins>", "<Del>", "<F1>", "<F12>", "<Ctrl-End>", "<Tab>",
  };
  static const std::vector<std::string> kOdd = {"<BS>", "-", "$", "ó", "¿", "<lt>", "~", "<Enter><Enter>"};
  std::mt19937 rng(seed);
  auto pick = [&](unsigned n) { return static_cast<size_t>(rng() % n); };
  std::string keys;
  for (int i = 0; i < kKeys; ++i) {
    const unsigned r = rng() % 100;
    if (r < 35) {
      for (size_t n = 1 + pick(4); n > 0; --n) keys += kHex[pick(sizeof kHex - 1)];
      if (pick(10) < 7) keys += "<Enter>";
    } else if (r < 40) {
      keys += std::to_string(pick(40)) + "<Enter>";
    } else if (r < 65) {
      keys += kLetters[pick(sizeof kLetters - 1)];
    } else if (r < 80) {
      keys += kSpecial[pick(kSpecial.size())];
    } else if (r < 90) {
      keys += "<Enter>";
    } else if (r < 95) {
      keys += kOdd[pick(kOdd.size())];
    } else if (r < 99 || pick(4) > 0) {
      keys += pick(2) ? "<wait 0.3>" : "<wait 2>";
    } else {
      keys += pick(2) ? "<Esc>" : "q";
    }
  }
  return keys;
}

// Seeds per program: menus end at a stray "4" and numeric prompts at their
// first letter, so short runs are many rather than few and long.
constexpr uint32_t kSeeds = 20;

class Soak : public ::testing::TestWithParam<std::string> {};

TEST_P(Soak, EndsWaitsOrReportsItsOwnError) {
  const pc89::ProgramEntry* p = pc89::FindProgram(GetParam());
  ASSERT_NE(p, nullptr);
  int ended = 0, waiting = 0, errors = 0;
  std::set<std::vector<std::string>> screens;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    HeadlessRunOptions o;
    o.keys = RandomKeys(seed);
    o.max_time = kMaxEmulatedSeconds;
    o.seed = seed;
    const HeadlessResult r = RunHeadless(p->main, o);
    ASSERT_EQ(r.rows.size(), 25u) << "seed " << seed << ": no screen was written";
    screens.insert(r.rows);
    if (r.exit_code == 0) {
      ++ended;
      continue;
    }
    if (r.exit_code == 124) {
      ++waiting;
      continue;
    }
    // Any other end must be the program's own run-time error, on the screen.
    char report[32];
    std::snprintf(report, sizeof report, "Runtime error %03d", r.exit_code);
    bool reported = false;
    for (const std::string& row : r.rows) reported |= row.find(report) != std::string::npos;
    EXPECT_TRUE(reported) << "seed " << seed << " ended with " << r.exit_code << " and no run-time error on the screen";
    ++errors;
  }
  // Different keys lead a program to different screens: a program that is
  // only a stub shows the same one whatever is typed.
  EXPECT_GT(screens.size(), 1u) << GetParam() << " ended on the same screen for every seed";
  RecordProperty("distinct_screens", static_cast<int>(screens.size()));
  RecordProperty("ended", ended);
  RecordProperty("waiting", waiting);
  RecordProperty("runtime_errors", errors);
}

std::vector<std::string> AllPrograms() {
  std::vector<std::string> names;
  size_t n = 0;
  const pc89::ProgramEntry* all = pc89::Programs(n);
  for (size_t i = 0; i < n; ++i) names.push_back(all[i].name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Programs, Soak, ::testing::ValuesIn(AllPrograms()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace

// Soak: each program takes thousands of random keys (a fixed seed each) in
// bounded emulated time. It must end normally, by a run-time error of its
// own (reported on the screen), or still be waiting; never crash or fail in
// the platform. Under make sanitize this also shows that nothing reads
// outside the emulated memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>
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

// Keys a user would press on these programs, most often the ones they read
// (digits, letters, Enter, cursor keys); Esc seldom, so runs go deep.
std::string RandomKeys(uint32_t seed) {
  static const std::vector<std::string> named = {
      "<Enter>", "<BS>",   "<Tab>", "<Left>", "<Right>", "<Up>",  "<Down>", "<Home>", "<End>", "<PgUp>",
      "<PgDn>",  "<Ins>",  "<Del>", "<F1>",   "<F2>",    "<F9>",  "<F10>",  "<F12>",  "<Ctrl-End>", "<lt>",
      " ",       "-",      "$",     "ó",      "¿",       "<wait 0.3>", "<wait 2>",
  };
  std::mt19937 rng(seed);
  std::string keys;
  for (int i = 0; i < kKeys; ++i) {
    const unsigned r = rng() % 100;
    if (r < 30)
      keys += static_cast<char>('0' + rng() % 10);
    else if (r < 50)
      keys += static_cast<char>('a' + rng() % 26);
    else if (r < 55)
      keys += static_cast<char>('A' + rng() % 26);
    else if (r < 56)
      keys += "<Esc>";
    else
      keys += named[rng() % named.size()];
  }
  return keys;
}

bool IsPlaceholder(pc89::ProgramMain main) {
  const HeadlessResult r = RunHeadless(main, "", 1);
  std::filesystem::remove_all(r.dir);
  return r.exit_code == 1 && !r.rows.empty() && r.rows[0].find("not written yet") != std::string::npos;
}

struct SoakCase {
  std::string program;
  uint32_t seed;
};
void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.program << " seed " << c.seed; }

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, EndsWaitsOrReportsItsOwnError) {
  const pc89::ProgramEntry* p = pc89::FindProgram(GetParam().program);
  ASSERT_NE(p, nullptr);
  if (IsPlaceholder(p->main)) GTEST_SKIP() << GetParam().program << " is still a placeholder";
  HeadlessRunOptions o;
  o.keys = RandomKeys(GetParam().seed);
  o.max_time = kMaxEmulatedSeconds;
  o.seed = GetParam().seed;
  const HeadlessResult r = RunHeadless(p->main, o);
  std::filesystem::remove_all(r.dir);
  ASSERT_EQ(r.rows.size(), 25u) << "no screen was written";
  RecordProperty("exit_code", r.exit_code);
  if (r.exit_code == 0 || r.exit_code == 124) return;
  // Any other end must be the program's own run-time error, on the screen.
  char report[32];
  std::snprintf(report, sizeof report, "Runtime error %03d", r.exit_code);
  bool reported = false;
  for (const std::string& row : r.rows) reported |= row.find(report) != std::string::npos;
  EXPECT_TRUE(reported) << GetParam().program << " seed " << GetParam().seed << " ended with " << r.exit_code
                        << " and no run-time error on the screen";
}

std::vector<SoakCase> AllCases() {
  std::vector<SoakCase> cases;
  size_t n = 0;
  const pc89::ProgramEntry* all = pc89::Programs(n);
  for (size_t i = 0; i < n; ++i)
    for (uint32_t seed : {1u, 2u, 3u}) cases.push_back({all[i].name, seed});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, Soak, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SoakCase>& i) {
                           return i.param.program + "_seed" + std::to_string(i.param.seed);
                         });

}  // namespace

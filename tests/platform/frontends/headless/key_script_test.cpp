#include "platform/frontends/headless/key_script.h"

#include <gtest/gtest.h>

#include "platform/runtime/session.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

TEST(KeyScript, PlainAndNamedKeys) {
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("1<Enter>b<F9><ctrl-end><lt>ñ<Ctrl-Break>", items, error)) << error;
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].key, (Key{'1', 2}));
  EXPECT_EQ(items[1].key, (Key{13, 28}));
  EXPECT_EQ(items[2].key, (Key{'b', 0x30}));
  EXPECT_EQ(items[3].key, (Key{0, 67}));
  EXPECT_EQ(items[4].key, (Key{0, 117}));
  EXPECT_EQ(items[5].key.ch, '<');
  EXPECT_EQ(items[6].key.ch, 0xA4);  // ñ in CP437
  EXPECT_EQ(items[7].kind, ScriptItem::kBreak);
}

TEST(KeyScript, WaitsAndSnapshots) {
  std::vector<ScriptItem> items;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("<wait 2.5><snap menu-1>", items, error)) << error;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, ScriptItem::kWait);
  EXPECT_EQ(items[0].wait_us, 2'500'000);
  EXPECT_EQ(items[1].kind, ScriptItem::kSnap);
  EXPECT_EQ(items[1].name, "menu-1");
}

TEST(KeyScript, MalformedScriptsAreRefusedWithTheFault) {
  const struct {
    const char* script;
    const char* says;
  } cases[] = {
      {"ab<Enter", "never closed"},   {"<Foo>", "unknown key <Foo>"}, {"<wait>", "seconds"},
      {"<wait x>", "seconds"},        {"<wait -1>", "seconds"},       {"<snap>", "file name"},
      {"<snap ../x>", "file name"},   {"<snap a/b>", "file name"},    {"€", "no key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, items, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace pc89

namespace pc89 {
namespace {

// A program that only works: a scripted Ctrl-Break still ends it.
void WorkForever() {
  for (;;) Work(1000);
}

TEST(HeadlessRun, ScriptedCtrlBreakEndsAProgramThatOnlyWorks) {
  const auto r = testing::RunHeadless(WorkForever, "<wait 2><Ctrl-Break>", 60);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.Text(1, 1, 2), "^C");
}

}  // namespace
}  // namespace pc89

/*
 * Checks key scripts in both directions: text parsed into keys, waits, snapshots and breaks, and
 * keys written out as text that parses to the same keys. Most tests hand a whole script to
 * ParseKeyScript, which fills a list or an error text; the timed test pulls items one by one from
 * a KeyScriptReader, whose header holds the settings given at the start of the script. The last
 * test runs a real program under a script, to show that a break reaches code that reads no keys.
 */
#include "platform/frontends/headless/key_script.h"

#include <gtest/gtest.h>

#include "platform/charset/cp437.h"
#include "platform/machine/keymap.h"
#include "platform/runtime/session.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

TEST(KeyScript, PlainAndNamedKeys) {
  std::vector<ScriptItem> items;
  std::string error;
  // A key is a character with its BIOS scan code, and one without a character has 0 there, so <F9>
  // gives {0, 67}. A bare "<" would open a name, which is why the character itself is written
  // <lt>.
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
  // Waits are written in seconds and kept in whole microseconds: 2.5 becomes 2,500,000.
  EXPECT_EQ(items[0].wait_us, 2'500'000);
  EXPECT_EQ(items[1].kind, ScriptItem::kSnap);
  EXPECT_EQ(items[1].name, "menu-1");
}

TEST(KeyScript, MalformedScriptsAreRefusedWithTheFault) {
  const struct {
    const char* script;
    // A fragment the message must contain, so the wording around it may change. Byte positions in
    // the messages count from 1: "ab\xff" fails at byte 3. The refused seed 4294967296 is 2 to the
    // 32nd, one more than 32 bits hold.
    const char* says;
  } cases[] = {
      {"ab<Enter", "never closed"},   {"<Foo>", "unknown key <Foo>"}, {"<wait>", "seconds"},
      {"<wait x>", "seconds"},        {"<wait -1>", "seconds"},       {"<snap>", "file name"},
      {"<snap ../x>", "file name"},   {"<snap a/b>", "file name"},    {"€", "no key"},
      // Bytes that are not UTF-8, an overlong "/" among them, are named as such.
      {"\xc0\xaf<Enter>", "invalid UTF-8 at byte 1"}, {"ab\xff", "invalid UTF-8 at byte 3"},
      {"a\xe2\x82", "invalid UTF-8 at byte 2"},         {"<F\xed\xa0\x80>", "invalid UTF-8 at byte 3"},
      {"<seed x>", "whole number"},   {"<seed 4294967296>", "whole number"},
      {"a<seed 1>", "belongs at the start"}, {"<timed><timed>", "given twice"},
      {"<time-of-day 24:00:00>", "a time from"}, {"<time-of-day 12:60:00>", "a time from"},
      {"<time-of-day 12:00:60>", "a time from"}, {"<time-of-day noon>", "a time from"},
      {"x<time-of-day 12:00:00>", "belongs at the start"},
      {"<key 1>", "character code and a scan code"}, {"<key 256 1>", "character code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, items, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(KeyScript, ARefusalQuotesLittleOfWhatItRefuses) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_FALSE(ParseKeyScript("<" + std::string(30000, 'A') + ">", items, error));
  EXPECT_LT(error.size(), 120u) << error;
  EXPECT_NE(error.find("unknown key <AAAAAAAAAA"), std::string::npos) << error;
  // Cut at a character, never inside one; a line break is not quoted as one.
  std::string enyes;
  for (int i = 0; i < 30; ++i) enyes += "ñ";
  // Each ñ takes two bytes in UTF-8, so a quotation shortened by a plain byte count could end
  // halfway through one. The line break has to come out as "?".
  EXPECT_FALSE(ParseKeyScript("<wait x\n" + enyes + ">", items, error));
  EXPECT_NE(error.find("<wait x?ññ"), std::string::npos) << error;
  char32_t c;
  // The assertion also sets n, the length of the character at i, which the loop then steps by;
  // taking the assignment out would leave i advancing by an unset value.
  for (size_t i = 0, n; i < error.size(); i += n) ASSERT_NE(n = DecodeUtf8(error, i, c), 0u) << "cut inside a character";
  EXPECT_LT(error.size(), 120u) << error;
}

TEST(KeyScript, ATimedScriptHasItsSeedFirstAndItsLinesAreLayout) {
  // The line breaks after <timed>, after "a" and at the end give no items, which leaves five: a, a
  // wait, b, a wait and Enter.
  KeyScriptReader reader("<seed 42><time-of-day 13:23:27.120431><timed>\na\n<wait 0.000731>b<wait 0.0000015><Enter>\r\n");
  ScriptItem item;
  std::string error;
  std::vector<ScriptItem> items;
  while (reader.Next(item, error)) items.push_back(item);
  // The loop stops on any false from Next, so the empty error is what shows that the script was
  // read to its end.
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(reader.header().seed, 42u);
  // 13:23:27 is 13 * 3600 + 23 * 60 + 27 = 48207 seconds, and the last six digits are the
  // microseconds.
  EXPECT_EQ(reader.header().time_of_day_us, 48207'120431);
  EXPECT_TRUE(reader.header().timed);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].key.ch, 'a');
  EXPECT_EQ(items[1].wait_us, 731);  // to the microsecond, exactly
  // 0.0000015 seconds is 1.5 microseconds, which rounds to 2.
  EXPECT_EQ(items[3].wait_us, 2);
  EXPECT_EQ(items[4].key, (Key{13, 28}));
  // Untimed, a line break is still Enter.
  ScriptHeader header;
  // The list still holds the five items from before, so a count of 3 also shows that parsing
  // replaces old contents.
  ASSERT_TRUE(ParseKeyScript("a\nb", items, error));
  EXPECT_EQ(items.size(), 3u);
  ASSERT_TRUE(CheckKeyScript("<seed 0>x", header, error));
  EXPECT_EQ(header.seed, 0u);
  EXPECT_FALSE(header.timed);
}

TEST(KeyScript, EveryKeyIsWrittenSoThatItReadsBack) {
  for (int ch = 0; ch < 256; ++ch)
    for (int scan = 0; scan < 256; ++scan) {
      const Key k{static_cast<uint8_t>(ch), static_cast<uint8_t>(scan)};
      const std::string text = ScriptKey(k);
      std::vector<ScriptItem> items;
      std::string error;
      // Read as a timed script, where a raw line break is dropped, so a key written as one would
      // vanish and fail the count below.
      ASSERT_TRUE(ParseKeyScript("<timed>" + text, items, error)) << text << ": " << error;
      ASSERT_EQ(items.size(), 1u) << text;
      ASSERT_EQ(items[0].key, k) << text;
    }
  EXPECT_EQ(ScriptKey(KeyForChar('a')), "a");
  EXPECT_EQ(ScriptKey(KeyForChar(0xA4)), "ñ");
  EXPECT_EQ(ScriptKey(KeyForChar('<')), "<lt>");
  EXPECT_EQ(ScriptKey(KeyForChar(' ')), "<Space>");
  EXPECT_EQ(ScriptKey(Key{0, 152}), "<Alt-Up>");
  // A plain "5" would read back with the scan code of the digit row, so this key needs both
  // numbers spelled out; 53 is the code of '5'.
  EXPECT_EQ(ScriptKey(Key{'5', 76}), "<key 53 76>");
  EXPECT_EQ(TimedScriptStart(7, 0), "<seed 7><time-of-day 00:00:00.000000><timed>");
  EXPECT_EQ(TimedScriptStart(7, 48207'120431), "<seed 7><time-of-day 13:23:27.120431><timed>");
  // The wait is given in microseconds and written in seconds without trailing zeros. A wait of 0
  // writes neither the line break nor the <wait>, as the last case shows.
  EXPECT_EQ(TimedScriptEntry(KeyEvent{KeyEvent::kKey, KeyForChar('x'), 0}, 1'500'000), "\n<wait 1.5>x");
  EXPECT_EQ(TimedScriptEntry(KeyEvent{KeyEvent::kKey, KeyForChar('x'), 0}, 731), "\n<wait 0.000731>x");
  EXPECT_EQ(TimedScriptEntry(KeyEvent{KeyEvent::kBreak, {}, 0}, 0), "<Ctrl-Break>");
}

}  // namespace
}  // namespace pc89

namespace pc89 {
namespace {

// A program that only works: a scripted Ctrl-Break still ends it.
void WorkForever() {
  // Nothing here reads a key or waits, so the break can only take effect from within Work.
  for (;;) Work(1000);
}

TEST(HeadlessRun, ScriptedCtrlBreakEndsAProgramThatOnlyWorks) {
  const auto r = testing::RunHeadless(WorkForever, "<wait 2><Ctrl-Break>", 60);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.Text(1, 1, 2), "^C");
}

}  // namespace
}  // namespace pc89

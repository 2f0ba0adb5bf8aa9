/*
 * Checks the key script language in both directions, then runs one script against a program.
 * Scripts go through ParseKeyScript, which gathers the items in a vector, through KeyScriptReader,
 * which hands them out one by one, or through CheckKeyScript, which reports the header: seed,
 * timing, key count, end and whether the text was cut. In the other direction, the text that
 * TimedScriptStart, ScriptKey and TimedScriptEnd write is parsed again, so a change to the writer
 * or the parser alone shows up here. Times are whole microseconds throughout, and keys are pairs
 * of a character and a scan code.
 */
#include "platform/keyscript/key_script.h"

#include <gtest/gtest.h>

#include "platform/charset/cp437.h"
#include "platform/machine/keymap.h"
#include "platform/runtime/session.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

// One script mixes characters that stand for themselves with names in angle brackets. Keys without
// a character, such as F9, carry 0 and are told apart by scan code alone. A name may be written in
// lower case, as <ctrl-end> is, and a literal '<' has to be spelled <lt> because the bare sign
// opens a name.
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
  // Ctrl-Break is an item kind of its own, not a key with a code, so code that counts or replays
  // keys has to handle both kinds.
  EXPECT_EQ(items[7].kind, ScriptItem::kBreak);
}

TEST(KeyScript, WaitsAndSnapshots) {
  std::vector<ScriptItem> items;
  std::string error;
  // The bounds of the grammar for numbers, taken.
  for (const char* ok : {"<wait 0>", "<wait 0.000001>", "<wait 1000000000>", "<wait 007.5>",
                         "<time-of-day 23:59:59.999999><wait 1>", "<seed 4294967295>"})
    EXPECT_TRUE(ParseKeyScript(ok, items, error)) << ok << ": " << error;
  ASSERT_TRUE(ParseKeyScript("<wait 2.5><snap menu-1>", items, error)) << error;
  // The same vector took the scripts of the loop above, so exactly two items here also means that
  // each parse replaces what the vector held instead of adding to it.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, ScriptItem::kWait);
  EXPECT_EQ(items[0].wait_us, 2'500'000);
  EXPECT_EQ(items[1].kind, ScriptItem::kSnap);
  EXPECT_EQ(items[1].name, "menu-1");
}

TEST(KeyScript, MalformedScriptsAreRefusedWithTheFault) {
  // Each script is paired with a fragment its message must contain, not the whole message, so
  // wording around the fragment can change freely. Byte positions count from 1: in "ab\xff" the
  // bad byte is the third.
  const struct {
    const char* script;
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
      // One grammar for numbers: digits, then a point and one to six digits.
      {"<time-of-day 23:59:59.9999999>", "a time from"}, {"<time-of-day 12:00:00.>", "a time from"},
      {"<time-of-day 12:00:00.1234567890123>", "a time from"}, {"<time-of-day 12:00:5.5>", "a time from"},
      {"<wait 1e-7>", "from 0 to 1000000000, at most 6 decimals"}, {"<wait 0.0000001>", "at most 6 decimals"},
      {"<wait .5>", "seconds"}, {"<wait 2.>", "seconds"}, {"<wait 1000000000.000001>", "seconds"},
      {"<wait +1>", "seconds"}, {"<seed 1.0>", "whole number"}, {"<seed 00000000000000000000001>", "whole number"},
      {"x<time-of-day 12:00:00>", "belongs at the start"},
      {"<key 1>", "character code and a scan code"}, {"<key 256 1>", "character code"},
      // The end line: a recording's, its last.
      {"a<end exit 0>", "needs <timed>"}, {"<timed><end exit>", "how the session ended"},
      {"<timed><end exit 256>", "how the session ended"}, {"<timed><end signal 0>", "how the session ended"},
      {"<timed><end quit>", "how the session ended"}, {"<timed><end exit 0>\na", "comes after the <end"},
      // Only a recording is taken as cut; a hand-written slip is refused.
      {"a<seed 1", "never closed"}, {"<wait 1", "never closed"},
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
  // An input of 30000 letters must still give a message under 120 bytes, so the length of a
  // refusal doesn't grow with the script.
  EXPECT_FALSE(ParseKeyScript("<" + std::string(30000, 'A') + ">", items, error));
  EXPECT_LT(error.size(), 120u) << error;
  EXPECT_NE(error.find("unknown key <AAAAAAAAAA"), std::string::npos) << error;
  // 40 characters at most, cut at a character, never inside one; a line
  // break is shown escaped, not as one.
  std::string enyes;
  for (int i = 0; i < 60; ++i) enyes += "ñ";
  EXPECT_FALSE(ParseKeyScript("<wait x\n" + enyes + ">", items, error));
  EXPECT_NE(error.find("<wait x\\nññ"), std::string::npos) << error;
  char32_t c;
  size_t enyes_quoted = 0;
  // Walks the message one character at a time. DecodeUtf8 gives the length of the character at i,
  // and 0 would mean a broken one; n is set inside the assertion, and the loop then advances by
  // it.
  for (size_t i = 0, n; i < error.size(); i += n) {
    ASSERT_NE(n = DecodeUtf8(error, i, c), 0u) << "cut inside a character";
    enyes_quoted += c == U'ñ';
  }
  // The quote's 40 characters start after the '<'. "wait x" and the line break take 7 of them, the
  // break counting as one although it is shown as two, which leaves 33 of the 60 ñ.
  EXPECT_EQ(enyes_quoted, 40u - 7u) << error;  // after "wait x\n"
}

TEST(KeyScript, ATimedScriptHasItsSeedFirstAndItsLinesAreLayout) {
  KeyScriptReader reader("<seed 42><time-of-day 13:23:27.120431><timed>\na\n<wait 0.000731>b<wait 0.000002><Enter>\r\n");
  ScriptItem item;
  std::string error;
  std::vector<ScriptItem> items;
  while (reader.Next(item, error)) items.push_back(item);
  // Next returns false at the end of the script and on a fault alike, so only the empty error
  // shows that the loop read everything.
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(reader.header().seed, 42u);
  // 13:23:27 is 13 * 3600 + 23 * 60 + 27 = 48207 seconds after midnight; the six decimals follow
  // as microseconds.
  EXPECT_EQ(reader.header().time_of_day_us, 48207'120431);
  EXPECT_TRUE(reader.header().timed);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].key.ch, 'a');
  EXPECT_EQ(items[1].wait_us, 731);  // to the microsecond, exactly
  EXPECT_EQ(items[3].wait_us, 2);
  EXPECT_EQ(items[4].key, (Key{13, 28}));
  // Untimed, a line break is still Enter.
  ScriptHeader header;
  ASSERT_TRUE(ParseKeyScript("a\nb", items, error));
  // 'a', Enter and 'b': without <timed> the line break counts as a key, while the timed script
  // above yields nothing for its breaks.
  EXPECT_EQ(items.size(), 3u);
  ASSERT_TRUE(CheckKeyScript("<seed 0>x", header, error));
  EXPECT_EQ(header.seed, 0u);
  EXPECT_FALSE(header.timed);
}

// Each way of ending is written, read back and turned into an exit status. An exit keeps its own
// code, a signal N gives 128 + N (15 becomes 143), and Ctrl-Break and a closed window share 255,
// so the status alone can't tell those two apart.
TEST(KeyScript, TheEndLineSaysHowAndWhenTheSessionEnded) {
  const struct {
    ScriptEnd end;
    const char* text;
    int status;
  } cases[] = {
      {{ScriptEnd::kExit, 0}, "<end exit 0>", 0},        {{ScriptEnd::kExit, 106}, "<end exit 106>", 106},
      {{ScriptEnd::kBreak}, "<end ctrl-break>", 255},    {{ScriptEnd::kWindowClosed}, "<end window-closed>", 255},
      {{ScriptEnd::kSignal, 15}, "<end signal 15>", 143}, {{ScriptEnd::kSignal, 1}, "<end signal 1>", 129},
      {{ScriptEnd::kDisplayLost}, "<end display-lost>", 1}, {{ScriptEnd::kRanOut}, "<end ran-out>", 124},
      {{ScriptEnd::kFault}, "<end fault>", 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string line = TimedScriptEnd(c.end, 1'250'000);
    EXPECT_EQ(line, std::string("\n<wait 1.25>") + c.text + "\n");
    ScriptHeader header;
    std::string error;
    ASSERT_TRUE(CheckKeyScript(TimedScriptStart(1, 0) + "\n<wait 2>a" + line, header, error)) << error;
    ASSERT_TRUE(header.end.has_value());
    EXPECT_EQ(header.end->how, c.end.how);
    EXPECT_EQ(header.end->Status(), c.status);
    // The end's time is the sum of all waits before it: 2 s ahead of the 'a' plus the 1.25 s
    // written by TimedScriptEnd.
    EXPECT_EQ(header.end->time_us, 3'250'000);
    EXPECT_FALSE(header.cut);
    EXPECT_EQ(header.keys, 1u);
  }
}

// A recording cut anywhere (a full disk, a killed recorder) holds its whole
// keys, and reads as cut; only the whole recording has its end.
TEST(KeyScript, ARecordingCutAnywhereKeepsItsWholeKeys) {
  // Covers a one-byte key, a two-byte one, a named key and a break, so cuts fall inside a UTF-8
  // character and inside names as well as between keys.
  const std::string whole = TimedScriptStart(9, 0) + "\n<wait 0.5>a\n<wait 1.25>ñ<F9>\n<wait 0.000731><Ctrl-Break>" +
                            TimedScriptEnd({ScriptEnd::kSignal, 15}, 2'000'000);
  // Where each key's text ends.
  const std::vector<size_t> key_ends = {whole.find("a\n") + 1, whole.find("ñ") + 2, whole.find("<F9>") + 4,
                                        whole.find("<Ctrl-Break>") + 12};
  for (size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE("cut after " + std::to_string(length) + " bytes: ..." + whole.substr(length > 30 ? length - 30 : 0, 30));
    std::vector<ScriptItem> items;
    std::string error;
    // Every prefix must parse without error, even one ending in half a ñ or an open '<'. The
    // unfinished piece is dropped, not refused.
    ASSERT_TRUE(ParseKeyScript(std::string_view(whole).substr(0, length), items, error)) << error;
    size_t keys = 0;
    for (const ScriptItem& i : items) keys += i.kind == ScriptItem::kKey || i.kind == ScriptItem::kBreak;
    size_t want = 0;
    // A key counts once its last byte is within the cut: with ñ, one byte gives no key and two
    // give one.
    for (size_t end : key_ends) want += end <= length;
    EXPECT_EQ(keys, want);
    ScriptHeader header;
    ASSERT_TRUE(CheckKeyScript(std::string_view(whole).substr(0, length), header, error)) << error;
    // The end counts as soon as its closing '>' is there; losing just the final line break doesn't
    // make the recording cut.
    const bool has_end = length >= whole.find("<end") + std::string("<end signal 15>").size();
    EXPECT_EQ(header.end.has_value(), has_end);
    // Cut between the header's items, it is a script of no keys, as one could write it.
    const bool untimed = length == 0 || length == whole.find("<time-of-day") || length == whole.find("<timed>");
    EXPECT_EQ(header.cut, !has_end && !untimed);
    EXPECT_EQ(CutNotice(header).empty(), !header.cut);
  }
}

// Goes through all 65536 pairs of character and scan code. The <timed> in front makes the check
// stricter: a key written as a bare line break would be taken as layout and give no item.
TEST(KeyScript, EveryKeyIsWrittenSoThatItReadsBack) {
  for (int ch = 0; ch < 256; ++ch)
    for (int scan = 0; scan < 256; ++scan) {
      const Key k{static_cast<uint8_t>(ch), static_cast<uint8_t>(scan)};
      const std::string text = ScriptKey(k);
      std::vector<ScriptItem> items;
      std::string error;
      ASSERT_TRUE(ParseKeyScript("<timed>" + text, items, error)) << text << ": " << error;
      ASSERT_EQ(items.size(), 1u) << text;
      ASSERT_EQ(items[0].key, k) << text;
    }
  EXPECT_EQ(ScriptKey(KeyForChar('a')), "a");
  EXPECT_EQ(ScriptKey(KeyForChar(0xA4)), "ñ");
  EXPECT_EQ(ScriptKey(KeyForChar('<')), "<lt>");
  EXPECT_EQ(ScriptKey(KeyForChar(' ')), "<Space>");
  EXPECT_EQ(ScriptKey(Key{0, 152}), "<Alt-Up>");
  // The plain character can stand for just one scan code, so a '5' with another one is written by
  // its numbers, 53 being the code of '5'.
  EXPECT_EQ(ScriptKey(Key{'5', 76}), "<key 53 76>");
  EXPECT_EQ(TimedScriptStart(7, 0), "<seed 7><time-of-day 00:00:00.000000><timed>");
  EXPECT_EQ(TimedScriptStart(7, 48207'120431), "<seed 7><time-of-day 13:23:27.120431><timed>");
  EXPECT_EQ(TimedScriptEntry(KeyEvent{KeyEvent::kKey, KeyForChar('x'), 0}, 1'500'000), "\n<wait 1.5>x");
  EXPECT_EQ(TimedScriptEntry(KeyEvent{KeyEvent::kKey, KeyForChar('x'), 0}, 731), "\n<wait 0.000731>x");
  // With no time passed, neither the wait nor its line break is written, so such an entry follows
  // directly on the one before.
  EXPECT_EQ(TimedScriptEntry(KeyEvent{KeyEvent::kBreak, {}, 0}, 0), "<Ctrl-Break>");
}

}  // namespace
}  // namespace pc89

namespace pc89 {
namespace {

// A program that only works: a scripted Ctrl-Break still ends it.
void WorkForever() {
  // The loop has no way out and reads no key, so the break has to take effect during Work itself.
  for (;;) Work(1000);
}

// The break falls due after two seconds of the program's work. It gives the same 255 as a recorded
// <end ctrl-break>, and leaves ^C on the screen.
TEST(HeadlessRun, ScriptedCtrlBreakEndsAProgramThatOnlyWorks) {
  const auto r = testing::RunHeadless(WorkForever, "<wait 2><Ctrl-Break>", 60);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.Text(1, 1, 2), "^C");
}

}  // namespace
}  // namespace pc89

/*
 * Runs the console helpers against a simulated machine and checks what they return, print or leave
 * on the screen. Where the screen or keyboard matters, a test opens a TestSession, sets the
 * cursor, attribute or queued keys, calls the helper and then reads back rows, attributes and
 * cursor position. Keys must be queued before a question is asked, because the answer is taken
 * from that queue. Screen rows come back as UTF-8, so their offsets count bytes.
 */
#include "memtools/console_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/crt.h"
#include "tests/support/headless_run.h"

namespace memtools {
namespace {

using pc89::testing::TestSession;

// The first n characters of screen row 1, as UTF-8.
std::string Written(TestSession& s, size_t n) { return s.Row(1).substr(0, n); }

// One bad character spoils the whole text: "12G" gives 0, not the 18 of its valid start. A result
// of 0 therefore does not tell "0" from an invalid entry. B800 is 11*4096 + 8*256 = 47104.
TEST(ParseHex, TakesHexDigitsOfEitherCaseAndGivesZeroForAnythingElse) {
  TestSession s;
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"b800", 47104}, {"B800", 47104}, {"FFFF", 65535}, {"0", 0},  {"7", 7},  {"aBcD", 0xABCD}, {"", 0},
      {"12G", 0},      {" 12", 0},      {"12 ", 0},      {"-1", 0}, {"+1", 0}, {"$12", 0},       {"XYZ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << '"' << c.text << '"';
}

TEST(WriteHex, WritesUpperCaseDigitsFromTheMostSignificantGroup) {
  const struct {
    int width;
    int64_t value;
    const char* text;
  } cases[] = {
      {2, 10, "0A"},
      {2, 0, "00"},
      {2, 255, "FF"},
      {2, 0xA5, "A5"},
      {4, 47104, "B800"},
      {4, 0, "0000"},
      {4, 0xFFFF, "FFFF"},
      {4, 0x00FE, "00FE"},
      {8, 753664, "000B8000"},
      {8, 1114095, "0010FFEF"},
      {8, 0, "00000000"},
      {8, -1, "FFFFFFFF"},  // no sign carried in by the shifts
      {8, -0x7FFFFFFF - 1, "80000000"},
  };
  for (const auto& c : cases) {
    TestSession s;
    if (c.width == 2) WriteHex2(static_cast<uint8_t>(c.value));
    if (c.width == 4) WriteHex4(static_cast<uint16_t>(c.value));
    if (c.width == 8) WriteHex8(static_cast<int32_t>(c.value));
    // The extra blank after the digits shows that no more than the fixed width was written; the
    // new session makes them start in column 1.
    EXPECT_EQ(Written(s, c.width + 1), std::string(c.text) + " ") << c.value;
  }
}

TEST(WriteHex, TheTextOutputVariantWritesToTheConsoleAtTheCursor) {
  TestSession s;
  pc89::GotoXY(5, 1);
  pc89::TextAttr() = 0x1E;
  WriteHex2(pc89::Output(), 0x3C);
  EXPECT_EQ(s.Row(1).substr(4, 3), "3C ");
  // GotoXY and WhereX count from 1 but the video memory from 0, so column 5 of row 1 is cell (4,
  // 0).
  EXPECT_EQ(s.machine().video.Attr(4, 0), 0x1E);
  EXPECT_EQ(pc89::WhereX(), 7);
}

TEST(Bits, TestSetAndClearEachBit) {
  for (int bit = 0; bit < 8; ++bit) {
    uint8_t b = 0;
    SetBit(b, bit);
    EXPECT_EQ(b, 1 << bit);
    for (int other = 0; other < 8; ++other) EXPECT_EQ(BitIsSet(b, other), other == bit) << bit << " " << other;
    SetBit(b, bit);  // setting a set bit changes nothing
    EXPECT_EQ(b, 1 << bit);
    uint8_t all = 0xFF;
    ClearBit(all, bit);
    EXPECT_EQ(all, 0xFF ^ (1 << bit));
    EXPECT_FALSE(BitIsSet(all, bit));
    ClearBit(all, bit);
    EXPECT_EQ(all, 0xFF ^ (1 << bit));
  }
}

TEST(WriteBits, WritesElevenCharactersBetweenBars) {
  const struct {
    uint8_t value;
    const char* text;
  } cases[] = {
      {0xA5, "│1010│0101│"}, {0, "│0000│0000│"}, {255, "│1111│1111│"}, {1, "│0000│0001│"}, {0x80, "│1000│0000│"},
  };
  for (const auto& c : cases) {
    TestSession s;
    pc89::GotoXY(3, 1);
    WriteBits(c.value);
    // Each bar takes three bytes, so the text is 17 bytes but 11 columns, which moves the cursor
    // from 3 to 14.
    EXPECT_EQ(s.Row(1).substr(0, 2 + std::string(c.text).size() + 1), "  " + std::string(c.text) + " ");
    EXPECT_EQ(pc89::WhereX(), 14);
    EXPECT_EQ(s.machine().video.Char(2, 0), 179);
  }
}

TEST(AskYesNo, AcceptsSAndNOfEitherCaseAndIgnoresOtherKeysWithoutATrace) {
  const struct {
    const char* keys;
    bool yes;
  } cases[] = {{"s", true}, {"S", true}, {"n", false}, {"N", false}, {"xy1 \rqS", true}, {"?zn", false}};
  for (const auto& c : cases) {
    TestSession s;
    s.Type(c.keys);
    EXPECT_EQ(AskYesNo(), c.yes) << c.keys;
    // A blank row shows that neither the ignored keys nor the answer were echoed.
    EXPECT_EQ(Written(s, 80), std::string(80, ' ')) << c.keys;
    EXPECT_FALSE(s.machine().keyboard.HasKey()) << c.keys;  // it stops at the answer
  }
}

// An extended key is read as a 0 and then its scan code, and the 0 is passed over like other
// non-answers.
TEST(AskYesNo, AnExtendedKeysScanCodeCountsAsATypedCharacter) {
  TestSession s;
  s.TypeKey(0, 83);  // Del: scan code 83 is "S"
  EXPECT_TRUE(AskYesNo());
  s.TypeKey(0, 49);  // Alt-N: scan code 49 is "1", ignored
  s.TypeKey(0, 78);  // keypad +: scan code 78 is "N"
  EXPECT_FALSE(AskYesNo());
}

TEST(ConfirmQuit, AsksOnAClearedScreenAndGivesEscForYes) {
  for (const auto& [keys, result] : {std::pair{"s", 27}, std::pair{"n", 0}}) {
    TestSession s;
    // Text and attribute are set first, so the blank row and the 0x03 cells prove a clear in the
    // current colour.
    pc89::GotoXY(1, 1);
    pc89::Write("something on the screen");
    pc89::TextAttr() = 0x03;
    s.Type(keys);
    EXPECT_EQ(ConfirmQuit(), result);
    EXPECT_EQ(s.Row(1), std::string(80, ' '));
    const std::string question = "* ¿Quiere terminar? (s/n). ";
    // Only blanks stand before the question, so byte offset 26 is column 27 although "¿" takes two
    // bytes.
    EXPECT_EQ(s.Row(12).substr(26, question.size() + 1), question + " ");
    EXPECT_EQ(s.machine().video.Attr(0, 0), 0x03);
    EXPECT_EQ(s.machine().video.Attr(30, 11), 0x03);
  }
}

}  // namespace
}  // namespace memtools

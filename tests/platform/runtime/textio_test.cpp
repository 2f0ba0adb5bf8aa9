/*
 * Checks line input and number conversion. Keys are queued in the session first, because the reads
 * take them from there, and the tests then look at the value returned, the echo on screen or the
 * exit code. ReadLn takes its value from a typed line and drops what is left of it, while Val
 * converts a given string and reports failure through a code instead of ending the program.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/machine/keymap.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/system.h"
#include "platform/runtime/textio.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

using testing::TestSession;

TEST(LineInput, EchoesAndEditsWithBackspaceAndEsc) {
  TestSession s;
  GotoXY(10, 5);
  s.Type("abc\bd");
  s.TypeKey(0, scan::kLeft);  // an extended key does not type
  // The line goes from abc to abd by backspace, then to abde; Esc empties it and its echo, and xy
  // is typed from column 10 again.
  s.Type("e\x1bxy\r");
  EXPECT_EQ(ReadLine(), "xy");
  EXPECT_EQ(s.Row(5).substr(9, 6), "xy    ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 6);
}

TEST(LineInput, KeepsAtMost127Characters) {
  TestSession s;
  s.Type(std::string(200, 'z') + "\r");
  EXPECT_EQ(ReadLine().size(), 127u);
}

TEST(LineInput, TakesAPendingScanCodeAsTyped) {
  TestSession s;
  s.TypeKey(0, 0x3B);  // F1
  s.Type("1\r");
  // This read takes the 0 and leaves 0x3B waiting. That is the character code of a semicolon, so
  // ReadLine accepts it as text.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadLine(), ";1");
}

TEST(ReadChar, TakesTheFirstCharacterAndDiscardsTheLine) {
  TestSession s;
  s.Type("12\r3\r");
  char c = 0;
  ReadLn(c);
  EXPECT_EQ(c, '1');
  ReadLn(c);
  EXPECT_EQ(c, '3');
}

TEST(ReadChar, EnterOnAnEmptyLineGivesCrAndSwallowsTheNextLine) {
  TestSession s;
  GotoXY(1, 10);
  s.Type("\rignored\r4\r");
  char c = 0;
  ReadLn(c);
  EXPECT_EQ(c, '\r');
  // The first Enter moved the cursor from row 10 to 11, where the swallowed line is still echoed.
  EXPECT_EQ(s.Row(11).substr(0, 7), "ignored");
  ReadLn(c);
  EXPECT_EQ(c, '4');
}

TEST(ReadString, ReadsTheWholeLine) {
  TestSession s;
  s.Type("B800 x\r");
  std::string line;
  ReadLn(line);
  EXPECT_EQ(line, "B800 x");
}

struct NumberCase {
  const char* typed;
  int32_t value;  // -99999 for run-time error 106
};

TEST(ReadNumber, FollowsTheRunTimeRules) {
  // Empty lines are skipped until a number comes, and a blank ends it, so 12  34 gives 12. A
  // letter or point directly after the digits is an error instead.
  const NumberCase cases[] = {
      {"42\r", 42},        {"  42\r", 42},         {"\r\r  7\r", 7},     {"12  34\r", 12},
      {"-5\r", -5},        {"+9\r", 9},            {"$FF\r", 255},       {"-$10\r", -16},
      {"$ffffffff\r", -1}, {"2147483647\r", 2147483647},               {"12x\r", -99999},
      {"1.5\r", -99999},   {"+\r", -99999},        {"$\r", -99999},      {"-$\r", -99999},
      {"abc\r", -99999},   {"2147483648\r", -99999}, {"$100000000\r", -99999},
      // The least 32-bit value, in decimal as in hexadecimal; one below it is out.
      {"-2147483648\r", INT32_MIN}, {"$80000000\r", INT32_MIN}, {"-2147483649\r", -99999},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new session for each case keeps unread keys and screen rows out of the next one.
    TestSession s;
    s.Type(c.typed);
    int32_t v = 0;
    if (c.value == -99999) {
      try {
        ReadLn(v);
        ADD_FAILURE() << "no run-time error";
      } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 106);
        // Each Enter moves the echo down one row, so the message stands one row below as many rows
        // as there were Enters.
        EXPECT_EQ(s.Row(static_cast<int>(std::count(c.typed, c.typed + strlen(c.typed), '\r')) + 1).substr(0, 21),
                  "Runtime error 106 at ");
      }
    } else {
      ReadLn(v);
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(ReadNumber, KeepsTheLow16Bits) {
  TestSession s;
  s.Type("40000\r-1\r");
  int16_t side = 0;
  uint16_t turns = 0;
  ReadLn(side);
  ReadLn(turns);
  // The number is read in 32 bits and then cut, with no range error: 40000 - 65536 = -25536, and
  // -1 becomes 65535.
  EXPECT_EQ(side, -25536);
  EXPECT_EQ(turns, 65535);
}

TEST(ReadNumber, OnlyThe32FirstCharactersCount) {
  TestSession s;
  // The 31 zeros and the 1 fill the 32 characters, so the 2 is dropped and the value is 1, not 12.
  s.Type(std::string(31, '0') + "12\r");  // the 33rd character is not read
  int32_t v = 0;
  ReadLn(v);
  EXPECT_EQ(v, 1);
}

struct ValCase {
  const char* text;
  int32_t value;
  bool ok;
};

TEST(Val, ConvertsDecimalAndHexadecimal) {
  const ValCase cases[] = {
      {"12", 12, true},       {"  12", 12, true},  {"12 ", 0, false}, {"$B800", 47104, true},
      {"$b800", 47104, true}, {"$", 0, false},     {"", 0, false},    {"$12G", 0, false},
      {"$ 12", 0, false},     {"$-1", 0, false},   {"-1", -1, true},  {"65537", 65537, true},
      {"-2147483648", INT32_MIN, true}, {"-2147483649", 0, false},
  };
  for (const ValCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at 123 shows that a failed conversion stores 0 and does not leave the variable
    // alone.
    int32_t v = 123;
    int code = 0;
    Val(c.text, v, code);
    EXPECT_EQ(code == 0, c.ok);
    EXPECT_EQ(v, c.value);
  }
}

}  // namespace
}  // namespace pc89

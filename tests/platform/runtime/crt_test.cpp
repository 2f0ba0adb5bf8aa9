/*
 * Checks the text console by making runtime calls and reading the results back from the emulated
 * machine: screen cells, attributes, the cursor, the clock and the tone log. A TestSession opens
 * each test and supplies that machine, so it must exist before the first call. Two ways of
 * counting meet here: GotoXY, WhereX, Window and s.Row count from 1, while the video object's
 * PutCell, Attr and cursor_col count from 0.
 */
#include <gtest/gtest.h>

#include "platform/runtime/crt.h"
#include "platform/runtime/dos.h"
#include "platform/runtime/system.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

using testing::TestSession;

TEST(Crt, StartUpTakesTheAttributeUnderTheCursorWithoutBlink) {
  TestSession s;
  // 0x9E is 0x1E with the blink bit 0x80 set. InitConsole has to drop that bit and keep the
  // colours, so the cell must be in place before the call.
  s.machine().video.PutCell(0, 0, ' ', 0x9E);
  InitConsole();
  EXPECT_EQ(TextAttr(), 0x1E);
  EXPECT_EQ(LastMode(), CO80);
}

TEST(Crt, TextColorAndBackgroundSetTheirBits) {
  TestSession s;
  TextBackground(1);
  TextColor(6);
  EXPECT_EQ(TextAttr(), 0x16);
  // The background stays 1 while the colour bits become 0 and bit 7 is set: 0x10 + 0x80 = 0x90.
  // The next TextColor clears bit 7 again.
  TextColor(128);  // blinking black
  EXPECT_EQ(TextAttr(), 0x90);
  TextColor(3);
  EXPECT_EQ(TextAttr(), 0x13);
  TextBackground(12);  // only three bits of background
  EXPECT_EQ(TextAttr(), 0x43);
}

TEST(Crt, OutputWrapsAtTheWindowEdgeAndScrollsAtItsLastRow) {
  TestSession s;
  Window(5, 2, 10, 4);  // 6 columns, 3 rows
  TextAttr() = 0x1F;
  Write("abcdefghijklmnopqrstu");  // 21 characters: three full rows and three more
  EXPECT_EQ(s.Row(2).substr(4, 6), "ghijkl");
  EXPECT_EQ(s.Row(3).substr(4, 6), "mnopqr");
  EXPECT_EQ(s.Row(4).substr(4, 6), "stu   ");
  EXPECT_EQ(s.machine().video.Attr(9, 3), 0x1F);  // the scrolled-in row takes TextAttr
  EXPECT_EQ(s.Row(1).substr(4, 6), "      ");   // nothing above the window moved
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 3);
}

TEST(Crt, ControlCodesMoveTheCursorAndBellSounds) {
  TestSession s;
  Window(3, 3, 20, 10);
  // Backspace steps back without erasing, so c replaces b; the carriage return puts d over a; the
  // line feed keeps the column, so e lands in column 2 of the next row.
  Write("ab", Chr(8), "c", Chr(13), "d", Chr(10), "e");
  EXPECT_EQ(s.Row(3).substr(2, 3), "dc ");
  EXPECT_EQ(s.Row(4).substr(2, 3), " e ");
  GotoXY(1, 5);
  Write(Chr(8));  // at the window's left edge: stays
  EXPECT_EQ(WhereX(), 1);
  const int64_t before = s.machine().clock.Now();
  Write(Chr(7));
  EXPECT_GT(s.machine().clock.Now(), before);  // the bell takes its time
  EXPECT_FALSE(s.machine().speaker.sounding());
  EXPECT_EQ(s.Row(7).substr(2, 1), " ");  // and writes no glyph
}

TEST(Crt, WindowGotoXYClrScrAndClrEolWorkInsideTheWindow) {
  TestSession s;
  Window(0, 1, 10, 10);  // invalid: ignored
  GotoXY(80, 25);
  EXPECT_EQ(WhereX(), 80);
  Window(5, 2, 75, 23);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(s.machine().video.cursor_col(), 4);
  GotoXY(72, 1);  // outside the window: ignored
  EXPECT_EQ(WhereX(), 1);
  TextBackground(3);
  ClrScr();
  EXPECT_EQ(s.machine().video.Attr(4, 1), 0x37);
  EXPECT_EQ(s.machine().video.Attr(74, 22), 0x37);
  EXPECT_EQ(s.machine().video.Attr(3, 1), 0x07);
  EXPECT_EQ(s.machine().video.Attr(75, 1), 0x07);
  GotoXY(70, 5);
  TextBackground(4);
  // Window column 70 is video column 73. Clearing runs through 74, the window's last column, and
  // must leave 75 alone.
  ClrEol();
  EXPECT_EQ(s.machine().video.Attr(73, 5), 0x47);
  EXPECT_EQ(s.machine().video.Attr(74, 5), 0x47);
  EXPECT_EQ(s.machine().video.Attr(75, 5), 0x07);
}

TEST(Crt, TextModeRestoresTheStartUpState) {
  TestSession s;
  const uint8_t start = TextAttr();
  Window(5, 2, 75, 23);
  TextBackground(1);
  Write("x");
  TextMode(LastMode());
  EXPECT_EQ(TextAttr(), start);
  EXPECT_EQ(s.Row(2).substr(4, 1), " ");
  // This position can be reached only with the full-screen window back; the earlier one was 71
  // columns wide.
  GotoXY(80, 25);
  EXPECT_EQ(WhereX(), 80);
}

TEST(Crt, DelayAndSoundFollowTheClock) {
  TestSession s;
  std::vector<ToneChange> log;
  s.machine().speaker.SetListener([&](const ToneChange& c) { log.push_back(c); });
  Sound(440);
  Delay(250);
  NoSound();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].hz, 440u);
  EXPECT_EQ(log[0].divisor, 1193182 / 440);
  EXPECT_EQ(log[1].time_us - log[0].time_us, 250'000);
}

TEST(Crt, ReadKeyGivesExtendedKeysAsTwoCodes) {
  TestSession s;
  s.TypeKey(0, 117);
  s.Type("q");
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  // The scan code still waits after the 0, so the pair takes two reads.
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 117);
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_FALSE(KeyPressed());
}

TEST(Crt, CtrlBreakWritesCaretCAndEndsWith255) {
  TestSession s;
  GotoXY(1, 3);
  s.machine().break_pending = true;
  try {
    // The pending break is noticed before the cursor moves, which is why ^C appears on row 3.
    GotoXY(1, 4);
    FAIL() << "no exit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_EQ(s.Row(3).substr(0, 2), "^C");
}

TEST(Crt, CtrlBreakEndsADelayUnderWay) {
  TestSession s;
  // The test host's waits end at their deadline; a break set by the front-end
  // during the wait is seen right after it.
  s.machine().break_pending = true;
  EXPECT_THROW(Delay(1000), ProgramExit);
}

TEST(Dos, IntrRefusesServicesThisBiosLacks) {
  TestSession s;
  Registers r;
  r.AH = 0x4C;
  EXPECT_THROW(Intr(0x21, r), std::runtime_error);
}

}  // namespace
}  // namespace pc89

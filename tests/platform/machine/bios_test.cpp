/*
 * Calls BiosInterrupt directly on a new Machine, with no program running, and checks the video and
 * keyboard services. The function number goes in AH and results come back in the same Registers,
 * while effects on the screen are read through m.video. A true return means the service was
 * handled, false that it was refused.
 */
#include <gtest/gtest.h>

#include "platform/machine/machine.h"

namespace pc89 {
namespace {

// Gives each row its own letter, 'A' for row 0 to 'Y' for row 24, so a cell's character tells
// which row it came from after a scroll.
void FillRows(Machine& m) {
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextCols; ++col) m.video.PutCell(col, row, static_cast<uint8_t>('A' + row), 0x07);
}

// Corners are zero-based and inclusive: row and column of the top left in CH and CL, of the bottom
// right in DH and DL.
Registers Call(uint8_t ah, uint8_t al, uint8_t bh, int top, int left, int bottom, int right) {
  Registers r;
  r.AH = ah;
  r.AL = al;
  r.BH = bh;
  r.CH = static_cast<uint8_t>(top);
  r.CL = static_cast<uint8_t>(left);
  r.DH = static_cast<uint8_t>(bottom);
  r.DL = static_cast<uint8_t>(right);
  return r;
}

TEST(BiosVideo, ScrollUpMovesOnlyTheWindowAndBlanksWithTheAttribute) {
  Machine m;
  FillRows(m);
  Registers r = Call(0x06, 1, 0x40, 0, 4, 24, 6);  // columns 5-7, all rows, by one
  ASSERT_TRUE(BiosInterrupt(m, 0x10, r));
  EXPECT_EQ(m.video.Char(4, 0), 'B');
  EXPECT_EQ(m.video.Char(6, 23), 'Y');
  EXPECT_EQ(m.video.Char(5, 24), ' ');
  EXPECT_EQ(m.video.Attr(5, 24), 0x40);
  EXPECT_EQ(m.video.Char(3, 0), 'A');  // outside the window
  EXPECT_EQ(m.video.Char(7, 0), 'A');
}

// With two lines, row 0's 'A' lands on row 2 and row 22's 'W' on row 24; rows 0 and 1 become
// blank.
TEST(BiosVideo, ScrollDownBringsBlankLinesInAtTheTop) {
  Machine m;
  FillRows(m);
  Registers r = Call(0x07, 2, 0x00, 0, 73, 24, 75);
  ASSERT_TRUE(BiosInterrupt(m, 0x10, r));
  EXPECT_EQ(m.video.Char(74, 0), ' ');
  EXPECT_EQ(m.video.Attr(74, 1), 0x00);
  EXPECT_EQ(m.video.Char(74, 2), 'A');
  EXPECT_EQ(m.video.Char(74, 24), 'W');
}

// The window has five rows once 99, 99 is cut to row 24, column 79, so 30 lines clear it just as 0
// does.
TEST(BiosVideo, ZeroOrTooManyLinesClearsAndCornersAreClamped) {
  for (uint8_t lines : {0, 30}) {
    Machine m;
    FillRows(m);
    Registers r = Call(0x06, lines, 0x1F, 20, 70, 99, 99);  // bottom-right beyond the screen
    ASSERT_TRUE(BiosInterrupt(m, 0x10, r));
    EXPECT_EQ(m.video.Char(79, 24), ' ');
    EXPECT_EQ(m.video.Attr(70, 20), 0x1F);
    EXPECT_EQ(m.video.Char(69, 20), 'U');
    EXPECT_EQ(m.video.Char(70, 19), 'T');
  }
  Machine m;
  FillRows(m);
  // Top left below bottom right: the call still succeeds but changes nothing, and the corners are
  // not swapped, or the 'H' at 7, 7 would be gone.
  Registers inside_out = Call(0x06, 0, 0x1F, 10, 10, 5, 5);
  ASSERT_TRUE(BiosInterrupt(m, 0x10, inside_out));
  EXPECT_EQ(m.video.Char(7, 7), 'H');
}

// Three cells from column 78 fill 78 and 79, then go on at column 0 of the next row.
TEST(BiosVideo, WriteCharAttrWritesCountCellsAndLeavesTheCursor) {
  Machine m;
  m.video.SetCursor(78, 3);
  Registers r;
  r.AH = 0x09;
  r.AL = 0x07;  // a control code is still a glyph
  r.BL = 0x4E;
  r.CX = 3;
  ASSERT_TRUE(BiosInterrupt(m, 0x10, r));
  EXPECT_EQ(m.video.Char(78, 3), 0x07);
  EXPECT_EQ(m.video.Attr(79, 3), 0x4E);
  EXPECT_EQ(m.video.Char(0, 4), 0x07);
  EXPECT_EQ(m.video.cursor_col(), 78);
  EXPECT_EQ(m.video.cursor_row(), 3);
  EXPECT_FALSE(m.speaker.sounding());
}

TEST(BiosKeyboard, FunctionOnePeeksAndFunctionZeroTakes) {
  Machine m;
  Registers r;
  r.AH = 0x01;
  ASSERT_TRUE(BiosInterrupt(m, 0x16, r));
  EXPECT_TRUE(r.Flags & kZeroFlag);
  m.keyboard.Type(Key{0, 68});
  // AH carries the function in and the scan code out, so it is set again before each call.
  r.AH = 0x01;
  ASSERT_TRUE(BiosInterrupt(m, 0x16, r));
  EXPECT_FALSE(r.Flags & kZeroFlag);
  EXPECT_EQ(r.AH, 68);
  EXPECT_TRUE(m.keyboard.HasKey());
  r.AH = 0x00;
  ASSERT_TRUE(BiosInterrupt(m, 0x16, r));
  EXPECT_EQ(r.AL, 0);
  EXPECT_EQ(r.AH, 68);
  EXPECT_FALSE(m.keyboard.HasKey());
}

TEST(Bios, OtherServicesAreRefused) {
  Machine m;
  Registers r;
  r.AH = 0x4C;
  EXPECT_FALSE(BiosInterrupt(m, 0x21, r));
  r.AH = 0x0E;
  EXPECT_FALSE(BiosInterrupt(m, 0x10, r));
  r.AH = 0x02;
  EXPECT_FALSE(BiosInterrupt(m, 0x16, r));
}

}  // namespace
}  // namespace pc89

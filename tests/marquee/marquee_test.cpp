#include "marquee/marquee.h"

#include <gtest/gtest.h>

#include "tests/support/headless_run.h"

namespace {

using pc89::testing::RunHeadless;

const std::string kText = "NO ES UN VIRUS ";

std::string Column(const pc89::testing::HeadlessResult& r, int col) {
  std::string s;
  for (int row = 1; row <= 25; ++row) s += r.Text(row, col, col);
  return s;
}

TEST(Marquee, BothStripsReadTheWordsTopToBottomAndEscEndsIt) {
  // ESC arrives during the second pass and is read at its end: 30 steps.
  const auto r = RunHeadless(marquee::Main, "<wait 80><Esc>");
  EXPECT_EQ(r.exit_code, 0);
  const std::string twice = kText + kText;
  // Left strip: the 25 letters written last, pushed up from the bottom.
  EXPECT_EQ(Column(r, 6), twice.substr(5, 25));
  // Right strip: written in reverse at the top, pushed down.
  EXPECT_EQ(Column(r, 75), twice.substr(0, 25));
  EXPECT_NE(Column(r, 75).find("NO ES UN VIRUS"), std::string::npos);
  EXPECT_NE(Column(r, 6).find("NO ES UN VIRUS"), std::string::npos);
  // Letters in light grey on blue, the strips black, the screen blue.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(r.Attr(6, row), 0x17) << row;
    EXPECT_EQ(r.Attr(75, row), 0x17) << row;
  }
  int black = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col : {5, 7, 74, 76}) black += r.Attr(col, row) == 0x00;
  EXPECT_GE(black, 98);  // a random character may have landed in a strip
  int blue = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col = 20; col <= 60; ++col) blue += r.Attr(col, row) == 0x17;
  EXPECT_GE(blue, 25 * 41 - 2);
}

TEST(Marquee, FirstStepsScrollBlackLinesIntoTheBlueScreen) {
  const auto r = RunHeadless(marquee::Main, "<wait 12><snap s>", 12.5);
  EXPECT_EQ(r.exit_code, 124);
  // Three steps: left strip has three letters at the bottom, right strip two at the top.
  EXPECT_EQ(Column(r, 6).substr(22), "NO ");
  EXPECT_EQ(Column(r, 75).substr(0, 2), "S ");
  EXPECT_EQ(r.Attr(5, 25), 0x00);
  EXPECT_EQ(r.Attr(5, 22), 0x17);  // still blue above the lines scrolled in
  EXPECT_EQ(r.Attr(74, 2), 0x00);
  EXPECT_EQ(r.Attr(74, 3), 0x17);
}

TEST(Marquee, OtherKeysAreTakenOnePerPass) {
  // 'x' is read at the end of pass 1, ESC at the end of pass 2.
  const auto r = RunHeadless(marquee::Main, "x<Esc>", 400);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Column(r, 6), (kText + kText).substr(5, 25));
}

}  // namespace

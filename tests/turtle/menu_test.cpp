#include "turtle/turtle_demos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace {

using pc89::testing::HeadlessResult;
using pc89::testing::ReadFileText;
using pc89::testing::RunHeadless;

// The menu as the first pass leaves it: the window's rows, from row 1.
std::vector<std::string> MenuWindowRows() {
  std::vector<std::string> rows(22);
  rows[1] = "     Programa que utiliza la unidad GRAPH3,las diferentes opciones";
  rows[3] = "   que se presentan son las siguientes:";
  rows[5] = " " + std::string(67, '=');
  rows[9] = std::string(14, ' ') + "1-->Dibujar poligonos regulares";
  rows[11] = std::string(14, ' ') + "2-->El revoloteo de la mosca";
  rows[13] = std::string(14, ' ') + "3-->La rata en el laberinto";
  rows[15] = std::string(14, ' ') + "4-->Fin del programa";
  rows[19] = "         OPCION:";
  return rows;
}

// The whole screen: the window's rows inside a border of blanks.
std::vector<std::string> MenuScreen() {
  std::vector<std::string> screen(25, std::string(80, ' '));
  const auto rows = MenuWindowRows();
  for (int r = 0; r < 22; ++r) screen[r + 1].replace(4, rows[r].size(), rows[r]);
  return screen;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  return out;
}

void ExpectMenu(const std::vector<std::string>& rows, const std::vector<std::string>& attrs) {
  const auto expected = MenuScreen();
  ASSERT_EQ(rows.size(), 25u);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(rows[r], expected[r]) << "row " << r + 1;
  // Brown on blue everywhere, border included.
  ASSERT_EQ(attrs.size(), 25u);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(attrs[r], [] {
    std::string s;
    for (int c = 0; c < 80; ++c) s += "16";
    return s;
  }()) << "row " << r + 1;
}

TEST(Menu, FirstScreenCellByCell) {
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "");
  EXPECT_EQ(r.exit_code, 124);  // waiting for a choice
  ExpectMenu(r.rows, r.attrs);
}

TEST(Menu, OptionFourWritesTheCreditsInTheWindowAndEnds) {
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "4<Enter>");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.Text(2, 5, 75), std::string(71, ' '));
  EXPECT_EQ(r.Text(3, 1, 80), "    Zemprano  Sept-89" + std::string(59, ' '));
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(r.Text(row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(r.Attr(1, 1), 0x16);
  EXPECT_EQ(r.Attr(5, 3), 0x16);
}

TEST(Menu, InvalidChoicesAskAgainInPlaceAndLeaveWhatWasTyped) {
  // A letter, a space before a digit, then "q": each typed over the one before.
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "abc<Enter> 1<Enter>q<Enter><snap s>4<Enter>");
  EXPECT_EQ(r.exit_code, 0);
  const auto snap = Lines(ReadFileText(r.dir + "/s.txt"));
  ASSERT_EQ(snap.size(), 25u);
  EXPECT_EQ(snap[20].substr(8, 16), "     OPCION: q1c");
  EXPECT_EQ(snap[21], std::string(80, ' '));
}

TEST(Menu, EnterOnAnEmptyLineSwallowsTheNextLine) {
  // The line end is the choice; discarding the rest of its line reads "1" on
  // the row below and throws it away. Then the prompt comes back.
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "<Enter>1<Enter><snap s>4<Enter>");
  EXPECT_EQ(r.exit_code, 0);
  const auto snap = Lines(ReadFileText(r.dir + "/s.txt"));
  ASSERT_EQ(snap.size(), 25u);
  EXPECT_EQ(snap[20].substr(4, 30), "         OPCION:              ");
  EXPECT_EQ(snap[21].substr(0, 10), "    1     ");
  EXPECT_EQ(snap[1].substr(0, 10), std::string(10, ' '));  // still the menu, not the polygon screen
}

TEST(Menu, OnlyTheFirstCharacterCounts) {
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "12<Enter><snap s>");
  EXPECT_EQ(r.exit_code, 124);
  const auto snap = Lines(ReadFileText(r.dir + "/s.txt"));
  ASSERT_EQ(snap.size(), 25u);
  EXPECT_EQ(snap[2].substr(4, 46), "                           POLIGONOS REGULARES");
}

TEST(Menu, EveryDemonstrationComesBackToTheSameMenu) {
  const char* scripts[] = {
      "1<Enter>100<Enter>90<Enter>4<Enter>n<Enter>",
      "2<Enter><wait 3><Enter>",
      "3<Enter><wait 25><Enter>",
  };
  for (const char* keys : scripts) {
    const HeadlessResult r = RunHeadless(turtle_demos::Main, keys);
    EXPECT_EQ(r.exit_code, 124) << keys;
    ExpectMenu(r.rows, r.attrs);
  }
}

}  // namespace

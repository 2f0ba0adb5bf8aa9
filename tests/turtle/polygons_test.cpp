#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/machine/machine.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/graph3.h"
#include "platform/runtime/session.h"
#include "tests/support/headless_run.h"
#include "tests/turtle/png_pixels.h"
#include "turtle/polygons.h"
#include "turtle/turtle_demos.h"

namespace {

using namespace pc89::testing;

// Runs option 1 with `answers` and stops while the drawing waits for Enter.
struct Drawing {
  HeadlessResult run;
  CgaPicture picture;
};

Drawing DrawWith(const std::string& answers) {
  HeadlessRunOptions o;
  o.keys = "1<Enter>" + answers;
  o.png = true;
  Drawing d;
  d.run = RunHeadless(turtle_demos::Main, o);
  EXPECT_TRUE(ReadCgaPicture(d.run.dir + "/screen.png", d.picture));
  return d;
}

TEST(Polygons, InputScreenInTheMenuWindow) {
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "1<Enter>100<Enter>90<Enter>4<Enter><snap s>");
  EXPECT_EQ(r.exit_code, 124);
  const std::string expected[] = {
      "",
      "                           POLIGONOS REGULARES",
      "                          #####################",
      "",
      "            Dibujaremos poligonos regulares,para lo cual se pide",
      "          el valor del lado,el angulo interior de cada vertice y",
      "          el numero de lados.",
      "",
      "                  Lado=100",
      "",
      "                  Angulo=90",
      "",
      "                  Numero de lados=4",
      "",
      "",
      "          Quieres giros? s/n",
  };
  for (int row = 1; row <= 16; ++row) {
    std::string want = expected[row - 1];
    want.resize(71, ' ');
    EXPECT_EQ(r.Text(row + 1, 5, 75), want) << "window row " << row;
    EXPECT_EQ(r.Attr(5, row + 1), 0x30);  // black on cyan
  }
  EXPECT_EQ(r.Attr(4, 2), 0x16);  // the menu's border stays blue
  EXPECT_EQ(r.Attr(76, 23), 0x16);
}

TEST(Polygons, TheSquareIsBrownOnBlueWithItsCorners) {
  const Drawing d = DrawWith("100<Enter>90<Enter>4<Enter>n");
  EXPECT_EQ(d.run.exit_code, 124);
  const CgaPicture& p = d.picture;
  for (auto [x, y] : {std::pair{199, 149}, {99, 149}, {99, 49}, {199, 49}, {150, 149}, {99, 100}})
    EXPECT_EQ(p.at(x, y), kBrown) << x << "," << y;
  EXPECT_EQ(p.at(200, 149), kBlue);
  EXPECT_EQ(p.at(199, 150), kBlue);
  EXPECT_EQ(p.at(98, 49), kBlue);
  EXPECT_EQ(p.Count(kBrown), 400);
  EXPECT_EQ(p.Count(kBlue), 320 * 200 - 400);
}

TEST(Polygons, SixHexagonsAroundTheCentreInTurningColours) {
  const Drawing d = DrawWith("40<Enter>120<Enter>6<Enter>s6<Enter>");
  EXPECT_EQ(d.run.exit_code, 124);
  const CgaPicture& p = d.picture;
  // Copy j starts at the centre heading 60(j-1) in green, red, brown, ...
  // Vertical sides at turtle x = +-69.28 belong to one copy each.
  struct Spot { int x, y, color; };
  const Spot spots[] = {
      {228, 79, kGreen},   // copy 1, heading 0
      {228, 119, kRed},    // copy 2, heading 60
      {159, 179, kBrown},  // copy 3's far vertex, straight down
      {90, 119, kGreen},   // copy 4, copy 1 turned half round
      {90, 79, kRed},      // copy 5
      {159, 19, kBrown},   // copy 6's far vertex, straight up
      {159, 79, kRed},     // copy 5's last side lies over copy 1's first
      {159, 99, kBrown},   // the centre: copy 6 passes it last
      {159, 99 - 81, kBlue},
      {159, 99 + 81, kBlue},
  };
  for (const Spot& s : spots) EXPECT_EQ(p.at(s.x, s.y), s.color) << s.x << "," << s.y;
  EXPECT_EQ(p.Count(kBlue) + p.Count(kGreen) + p.Count(kRed) + p.Count(kBrown), 320 * 200);
}

TEST(Polygons, NoSidesGiveABlueScreenAndNoTurnsABlackOne) {
  struct Case { std::string answers; int color; };
  const Case cases[] = {
      {"100<Enter>90<Enter>0<Enter>n", kBlue},
      {"100<Enter>90<Enter>-3<Enter>n", kBlue},
      {"100<Enter>90<Enter>4<Enter>s0<Enter>", kBlack},
  };
  for (const Case& c : cases) {
    const Drawing d = DrawWith(c.answers);
    EXPECT_EQ(d.run.exit_code, 124) << c.answers;
    EXPECT_EQ(d.picture.Count(c.color), 320 * 200) << c.answers;
  }
}

TEST(Polygons, TurnsAbove360DrawEveryCopyOnTheFirst) {
  // 361 copies turned by 0: the square stands on the centre, and the last
  // copy's colour (the 361st: green) shows.
  const Drawing d = DrawWith("50<Enter>90<Enter>4<Enter>s361<Enter>");
  EXPECT_EQ(d.run.exit_code, 124);
  EXPECT_EQ(d.picture.Count(kGreen), 200);
  EXPECT_EQ(d.picture.at(159, 99), kGreen);
  EXPECT_EQ(d.picture.at(159, 49), kGreen);
  EXPECT_EQ(d.picture.at(209, 49), kGreen);
}

TEST(Polygons, MinusOneTurnsDraw65535CopiesThenWait) {
  const Drawing d = DrawWith("50<Enter>90<Enter>4<Enter>s-1<Enter>");
  EXPECT_EQ(d.run.exit_code, 124);
  EXPECT_EQ(d.picture.Count(kBrown), 200);  // copy 65535 is the third colour
}

TEST(Polygons, HugeSidesAreCutAtTheEdge) {
  // 40000 is -25536: the first side runs backwards, to the right, off the screen.
  const Drawing d = DrawWith("40000<Enter>90<Enter>4<Enter>n");
  EXPECT_EQ(d.run.exit_code, 124);
  for (int x = 199; x < 320; ++x) EXPECT_EQ(d.picture.at(x, 149), kBrown) << x;
  EXPECT_EQ(d.picture.at(198, 149), kBlue);
}

TEST(Polygons, OnlyTheFirstNumberOfALineCounts) {
  const Drawing d = DrawWith("12  34<Enter>90<Enter>4<Enter>n");
  EXPECT_EQ(d.picture.Count(kBrown), 48);
  EXPECT_EQ(d.picture.at(187, 137), kBrown);
}

TEST(Polygons, AMalformedNumberEndsTheProgramWithError106) {
  for (const char* answers : {"12x<Enter>", "100<Enter>1.5<Enter>", "100<Enter>90<Enter>-<Enter>",
                              "100<Enter>90<Enter>4<Enter>s$<Enter>"}) {
    const HeadlessResult r = RunHeadless(turtle_demos::Main, std::string("1<Enter>") + answers);
    EXPECT_EQ(r.exit_code, 106) << answers;
    std::string screen;
    for (const auto& row : r.rows) screen += row + "\n";
    EXPECT_TRUE(std::regex_search(screen, std::regex("\\n    Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\. ")))
        << answers << "\n" << screen;
  }
}

TEST(Polygons, RepeatModeIsFalseAfterTheRepeatedDrawing) {
  TestSession s;
  s.Type("\r");
  turtle::RepeatMode = false;
  turtle::DrawRotatedPolygons(10, 90, 4, 3);
  EXPECT_FALSE(turtle::RepeatMode);
  EXPECT_FALSE(s.machine().video.graphics());
}

TEST(Polygons, CtrlBreakEndsEvenTheLongestDrawing) {
  // A host whose user presses Ctrl-Break once the drawing is well under way.
  struct BreakingHost final : pc89::Host {
    int polls = 0;
    void Wait(pc89::Machine& m, int64_t deadline, pc89::WaitKind) override {
      if (deadline != pc89::kForever) m.clock.AdvanceTo(deadline);
    }
    void Poll(pc89::Machine& m, pc89::PollKind) override {
      if (++polls == 100000) m.break_pending = true;
    }
  } host;
  TestSession s;
  s.machine().host = &host;
  int code = -1;
  try {
    turtle::DrawRotatedPolygons(32767, 90, 32767, 65535);
  } catch (const pc89::ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 255);
  EXPECT_GE(host.polls, 100000);
  EXPECT_LT(host.polls, 100010);
}

}  // namespace

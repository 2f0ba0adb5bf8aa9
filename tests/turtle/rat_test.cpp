#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/raster.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/graph3.h"
#include "tests/support/headless_run.h"
#include "tests/turtle/png_pixels.h"
#include "turtle/rat_maze.h"
#include "turtle/turtle_demos.h"

namespace {

using namespace pc89;
using namespace pc89::testing;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(RatScenario, FirstStepShowsDistance297AndTheCheese) {
  HeadlessRunOptions o;
  o.keys = "3<Enter><snap r>";
  const HeadlessResult r = RunHeadless(turtle_demos::Main, o);
  EXPECT_EQ(r.exit_code, 124);
  const auto text = Lines(ReadFileText(r.dir + "/r.txt"));
  const auto attrs = Lines(ReadFileText(r.dir + "/r.attrs"));
  ASSERT_EQ(text.size(), 25u);
  EXPECT_EQ(text[0], "   Otra opcion-->RETURN.                ");
  EXPECT_EQ(text[22].substr(4, 17), "Distancia=297    ");
  EXPECT_EQ(attrs[22].substr(8, 26), std::string("02020202020202020202020202"));  // red glyphs
  CgaPicture p;
  ASSERT_TRUE(ReadCgaPicture(r.dir + "/r.png", p));
  // The cheese: a brown outline of radius 9 round (35, 25), filled red.
  EXPECT_EQ(p.at(35, 16), kBrown);
  EXPECT_EQ(p.at(35, 34), kBrown);
  EXPECT_EQ(p.at(26, 25), kBrown);
  EXPECT_EQ(p.at(35, 20), kRed);
  EXPECT_EQ(p.at(30, 30), kRed);
  EXPECT_EQ(p.at(35, 14), kBlack);
  // The frame in green; the rat's marker is drawn over the start pixel.
  EXPECT_EQ(p.at(20, 100), kGreen);
  EXPECT_EQ(p.at(299, 100), kGreen);
  EXPECT_EQ(p.at(150, 10), kGreen);
  EXPECT_EQ(p.at(150, 189), kGreen);
}

TEST(RatScenario, AKeyEndsTheWalkAfterItsStepAndEnterIsStillNeeded) {
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "3<Enter><wait 5>x");
  EXPECT_EQ(r.exit_code, 124);
  ASSERT_EQ(r.rows.size(), 25u);
  EXPECT_EQ(r.rows[0].size(), 40u);  // still in graphics, waiting for Enter
  // The key, echoed where the last distance ends.
  EXPECT_NE(r.rows[22].find("x"), std::string::npos) << r.rows[22];
}

// The cheese and a rat placed by hand, for single steps.
struct Rat : ::testing::Test {
  TestSession s;
  std::vector<std::pair<int64_t, unsigned>> tones;
  void SetUp() override {
    s.machine().speaker.SetListener([this](const ToneChange& c) { tones.emplace_back(c.time_us, c.hz); });
    GraphColorMode();
    Wrap();
    ShowTurtle();
    PenUp();
    Circle(35, 25, 9, 3);
    FillShape(35, 25, 2, 3);
    turtle::StepCounter = 0;
    turtle::PreviousDistance = 0;
  }
  void PlaceAtPixel(int column, int row) { SetPosition(column - 159, 99 - row); }
  bool Heard(unsigned hz) {
    for (auto& t : tones)
      if (t.second == hz) return true;
    return false;
  }
  int64_t Now() { return s.machine().clock.Now(); }
};

TEST_F(Rat, CelebratesOnlyStrictlyNearerThan8) {
  struct Case { int column; bool celebrates; };
  for (const Case c : {Case{43, false}, Case{42, true}}) {
    SetUp();
    tones.clear();
    PlaceAtPixel(c.column, 25);
    turtle::PreviousDistance = 100;  // nearer than before, on red: a free step
    const int64_t t0 = Now();
    turtle::RatStep();
    EXPECT_EQ(turtle::Distance, c.column - 35);
    EXPECT_EQ(GetDotColor(44, 25), c.celebrates ? 1 : 3) << c.column;  // the outline turns to wall
    EXPECT_EQ(GetDotColor(49, 25), c.celebrates ? 1 : 0) << c.column;  // the last ring
    EXPECT_EQ(GetDotColor(35, 25), 2);
    if (c.celebrates) {
      EXPECT_EQ(turtle::StepCounter, 5);
      EXPECT_GE(Now() - t0, 600'000);
      EXPECT_LT(Now() - t0, 620'000);
      std::vector<unsigned> heard;
      for (auto& t : tones) heard.push_back(t.second);
      EXPECT_EQ(heard, (std::vector<unsigned>{0, 20, 3000, 30, 3000, 60, 3000, 90, 0}));
    } else {
      EXPECT_EQ(turtle::StepCounter, 1);
      EXPECT_FALSE(Heard(3000));
    }
  }
}

TEST_F(Rat, ASearchMakesTenTriesInTheOpen) {
  PlaceAtPixel(159, 99);  // nothing within ten pixels
  const int64_t t0 = Now();
  turtle::RatStep();  // farther than 0: the search
  EXPECT_EQ(turtle::StepCounter, 10);
  EXPECT_GE(Now() - t0, 20'000'000);
  EXPECT_LT(Now() - t0, 20'100'000);
  const double moved = std::hypot(Xcor(), Ycor());
  EXPECT_NEAR(moved, 10, 1);
  EXPECT_EQ(Heading(), (360 - turtle::TurnAngle) % 360);
}

TEST_F(Rat, ASearchStopsAtTheFirstWallAndTurnsAgain) {
  // A wall all round, three pixels away: every heading meets it within five tries.
  Draw(156, 96, 162, 96, 1);
  Draw(156, 102, 162, 102, 1);
  Draw(156, 96, 156, 102, 1);
  Draw(162, 96, 162, 102, 1);
  PlaceAtPixel(159, 99);
  const int64_t t0 = Now();
  turtle::RatStep();
  EXPECT_GE(turtle::StepCounter, 3);
  EXPECT_LE(turtle::StepCounter, 5);
  EXPECT_EQ(turtle::PixelColour, 1);
  EXPECT_GE(Now() - t0, turtle::StepCounter * 2'000'000LL);
  EXPECT_LT(Now() - t0, turtle::StepCounter * 2'000'000LL + 50'000);
  // Case 4 followed: the same turn a second time.
  EXPECT_EQ(Heading(), ((-2 * turtle::TurnAngle) % 360 + 360) % 360);
}

TEST_F(Rat, ThePeriodicToneSoundsOnTheTenthCountOnly) {
  // After a full search the counter is 10; the next step makes it 11, and
  // only a wrap through 32767 brings it back to 10.
  struct Case { int16_t before, after; bool tone; };
  const Case cases[] = {{9, 0, true}, {10, 11, false}, {32767, -32768, false}, {-1, 0, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SetUp();
    tones.clear();
    PlaceAtPixel(159, 99);
    turtle::PreviousDistance = 1000;  // an ordinary free step
    turtle::StepCounter = c.before;
    turtle::RatStep();
    EXPECT_EQ(turtle::StepCounter, c.after) << c.before;
    EXPECT_EQ(Heard(3000), c.tone) << c.before;
    EXPECT_EQ(s.machine().speaker.current().hz, 20u);
  }
}

TEST_F(Rat, AnOrdinaryStepTakesAboutTenMilliseconds) {
  PlaceAtPixel(159, 99);
  turtle::PreviousDistance = 1e9;
  const int64_t t0 = Now();
  for (int i = 0; i < 100; ++i) {
    turtle::PreviousDistance = 1e9;
    turtle::RatStep();
  }
  const double steps_per_second = 100 / ((Now() - t0) / 1e6);
  EXPECT_GT(steps_per_second, 80);
  EXPECT_LT(steps_per_second, 125);
}

TEST_F(Rat, AnEqualDistanceIsAFreeStepNotASearch) {
  PlaceAtPixel(100, 100);
  turtle::PreviousDistance = std::sqrt(65.0 * 65.0 + 75.0 * 75.0);  // where it stands
  const int64_t t0 = Now();
  turtle::RatStep();
  EXPECT_EQ(s.machine().speaker.current().hz, 20u);
  EXPECT_LT(Now() - t0, 20'000);  // no two-second tries
  EXPECT_EQ(Ycor(), 99 - 100 + 1);  // one step up
}

TEST_F(Rat, AStepOnAWallBacksOffAndTurns) {
  PlaceAtPixel(100, 100);
  Draw(100, 100, 100, 100, 1);
  turtle::PreviousDistance = 1000;  // nearer, on a wall: case 2
  turtle::RatStep();
  const int h = ((-turtle::TurnAngle) % 360 + 360) % 360;
  EXPECT_EQ(Heading(), h);
  // Back 3 heading up, then one step along the new heading.
  const double pi = 3.14159265358979323846;
  EXPECT_EQ(Xcor(), static_cast<int>(std::floor(100 - 159 + std::sin(h * pi / 180) + 0.5)));
  EXPECT_EQ(Ycor(), static_cast<int>(std::floor(99 - 100 - 3 + std::cos(h * pi / 180) + 0.5)));
}

}  // namespace

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/crt.h"
#include "platform/runtime/graph3.h"
#include "tests/support/headless_run.h"
#include "turtle/fly.h"
#include "turtle/fly_flight.h"
#include "turtle/turtle_demos.h"

namespace {

using namespace pc89;
using namespace pc89::testing;
using turtle::FlightVariant;

struct Tone { int64_t ms; unsigned hz; };

std::vector<Tone> Tones(const std::string& log) {
  std::vector<Tone> out;
  std::istringstream in(log);
  Tone t;
  while (in >> t.ms >> t.hz) out.push_back(t);
  return out;
}

// The fly's box on the screen, ready for one step by hand.
struct Flight : ::testing::Test {
  TestSession s;
  bool inside = true;
  void Start(FlightVariant v) {
    turtle::FlyVariant = v;
    GraphColorMode();
    ShowTurtle();
    PenUp();
    inside = true;
  }
  void Place(int x, int y, int heading) {
    SetPosition(x, y);
    SetHeading(heading);
  }
  unsigned Hz() { return s.machine().speaker.current().hz; }
};

TEST_F(Flight, ActionsTurnMoveAndSound) {
  struct Case { FlightVariant v; int16_t d, a; uint8_t k; int heading, x, y; unsigned hz; };
  const Case cases[] = {
      {FlightVariant::kMenu, 0, 90, 1, 90, 0, 0, 40},         // d = 0 only turns
      {FlightVariant::kMenu, 7, 90, 1, 90, 7, 0, 40},
      {FlightVariant::kMenu, 7, 90, 2, 270, -7, 0, 40},
      {FlightVariant::kStandalone, 7, 90, 2, 270, -7, 0, 60},  // the fly program's left tone
      {FlightVariant::kMenu, 0, 90, 0, 0, 0, 5, 100},         // straight on: d + 5, then the tone
      {FlightVariant::kStandalone, 9, 33, 0, 0, 0, 14, 100},
  };
  for (const Case& c : cases) {
    Start(c.v);
    turtle::FlyStep(c.d, c.a, c.k, inside);
    EXPECT_EQ(Heading(), c.heading);
    EXPECT_EQ(Xcor(), c.x);
    EXPECT_EQ(Ycor(), c.y);
    EXPECT_EQ(Hz(), c.hz);
    EXPECT_TRUE(inside);
  }
}

TEST_F(Flight, BouncesBeyondTheWallLimitsOnly) {
  // A turn of 0 on the spot, then the wall tests at (x, y).
  struct Case { int x, y, heading; int after_x, after_y, after_heading; };
  const Case cases[] = {
      {130, 0, 0, 130, 0, 0},       {-130, 0, 0, -130, 0, 0},     {0, 79, 90, 0, 79, 90},
      {0, -78, 90, 0, -78, 90},     {131, 0, 0, 131, -10, 180},   {-131, 0, 0, -131, -10, 180},
      {0, 80, 90, -10, 80, 270},    {0, -79, 90, -10, -79, 270},  // still beyond: bounces again next step
      {131, 80, 90, 131, 80, 90},   // both walls: two bounces, side first, undo each other's move
  };
  for (const Case& c : cases) {
    Start(FlightVariant::kMenu);
    Place(c.x, c.y, c.heading);
    turtle::FlyStep(0, 0, 1, inside);
    EXPECT_EQ(Xcor(), c.after_x) << c.x << "," << c.y;
    EXPECT_EQ(Ycor(), c.after_y) << c.x << "," << c.y;
    EXPECT_EQ(Heading(), c.after_heading) << c.x << "," << c.y;
    const bool bounced = c.after_x != c.x || c.after_y != c.y || c.after_heading != c.heading;
    EXPECT_EQ(Hz(), bounced || c.x == 131 ? 250u : 40u) << c.x << "," << c.y;
  }
}

TEST_F(Flight, EscapeBoundsOfEachVariant) {
  // Heading right: a bounce off the top wall moves the fly 10 to the left,
  // so those cases start 10 further right and are tested where they land.
  struct Case { FlightVariant v; int x, y; bool escapes; };
  const Case cases[] = {
      {FlightVariant::kMenu, -117, 71, true},        {FlightVariant::kMenu, -99, 71, true},
      {FlightVariant::kMenu, -118, 75, false},       {FlightVariant::kMenu, -98, 75, false},
      {FlightVariant::kMenu, -110, 70, false},       {FlightVariant::kMenu, -110, 89, true},
      {FlightVariant::kMenu, -110, 90, false},       {FlightVariant::kStandalone, -127, 61, true},
      {FlightVariant::kStandalone, -89, 61, true},   {FlightVariant::kStandalone, -128, 70, false},
      {FlightVariant::kStandalone, -88, 70, false},  {FlightVariant::kStandalone, -100, 60, false},
      {FlightVariant::kStandalone, -100, 99, true},  {FlightVariant::kStandalone, -100, 100, false},
  };
  for (const Case& c : cases) {
    Start(c.v);
    const bool top_bounce = c.y > 79;
    Place(top_bounce ? c.x + 10 : c.x, c.y, 90);
    turtle::FlyStep(0, 0, 1, inside);
    ASSERT_EQ(Xcor(), c.x);
    EXPECT_EQ(!inside, c.escapes) << c.x << "," << c.y;
    EXPECT_EQ(s.machine().video.marker().visible, !c.escapes) << c.x << "," << c.y;
    EXPECT_EQ(Hz(), c.escapes ? 0u : (top_bounce ? 250u : 40u)) << c.x << "," << c.y;
  }
}

TEST(FlyMenuVariant, ToneLogPromptAndTotal) {
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "2<Enter><wait 7><snap f><wait 22><Enter>4<Enter>");
  EXPECT_EQ(r.exit_code, 0);
  const auto tones = Tones(r.sound_log);
  ASSERT_GE(tones.size(), 5u);  // a change is logged only when the tone changes
  EXPECT_GE(tones.front().ms, 2000);  // nothing before the first step
  EXPECT_LT(tones.front().ms, 2100);
  const std::set<unsigned> allowed = {40, 100, 250};
  for (size_t i = 0; i + 1 < tones.size(); ++i) {
    EXPECT_TRUE(allowed.count(tones[i].hz)) << tones[i].ms << " " << tones[i].hz;
    if (i > 0) {
      const int64_t gap = tones[i].ms - tones[i - 1].ms;
      EXPECT_TRUE(gap < 100 || gap >= 1990) << "a tone at " << tones[i].ms;  // a bounce, or the next step
    }
  }
  EXPECT_EQ(tones.back().hz, 0u);  // silenced before the wait for Enter
  EXPECT_GE(tones.back().ms, 30000);  // Enter typed at 29 s, seen at the end of the step
  EXPECT_LT(tones.back().ms, 30200);
  const auto snap = ReadFileText(r.dir + "/f.txt");
  std::vector<std::string> rows;
  std::istringstream in(snap);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "   Para terminar-->RETURN.              ");
  // Three steps by 7 s: the total stands in cell (5, 23), at most 27.
  const std::string total = rows[22].substr(4, 2);
  EXPECT_EQ(total.find_first_not_of("0123456789 "), std::string::npos) << rows[22];
  EXPECT_LE(std::stoi(total), 27);
}

TEST(FlyMenuVariant, TheKeyThatStopsTheFlightStartsTheLine) {
  const HeadlessResult r = RunHeadless(turtle_demos::Main, "2<Enter><wait 3>x");
  EXPECT_EQ(r.exit_code, 124);
  ASSERT_EQ(r.rows.size(), 25u);
  EXPECT_EQ(r.rows[0].size(), 40u);  // still the graphics screen
  EXPECT_NE(r.rows[22].find('x'), std::string::npos) << r.rows[22];
  EXPECT_EQ(Tones(r.sound_log).back().hz, 0u);
}

TEST(FlyProgram, EscapeEndsWithTheCredits) {
  // With seed 1 the fly escapes in the step that ends at 360.5 s.
  for (const char* keys : {"", "<wait 359><Esc>"}) {
    const HeadlessResult r = RunHeadless(fly::Main, keys);
    EXPECT_EQ(r.exit_code, 0) << keys;
    ASSERT_EQ(r.rows.size(), 25u);
    EXPECT_EQ(r.rows[1], "Zemprano  Sept-89" + std::string(63, ' ')) << keys;
    for (int row : {0, 2, 24}) EXPECT_EQ(r.rows[row], std::string(80, ' '));
    const auto tones = Tones(r.sound_log);
    EXPECT_EQ(tones.back().hz, 0u);
    EXPECT_NEAR(static_cast<double>(tones.back().ms), 360479, 50);
  }
}

TEST(FlyProgram, EscBeforeAnEscapeEndsWithAClearScreen) {
  for (const char* keys : {"<wait 3><Esc>", "<wait 356.5><Esc>"}) {
    const HeadlessResult r = RunHeadless(fly::Main, keys);
    EXPECT_EQ(r.exit_code, 0) << keys;
    ASSERT_EQ(r.rows.size(), 25u);
    for (const auto& row : r.rows) EXPECT_EQ(row, std::string(80, ' ')) << keys;
    EXPECT_EQ(r.Attr(1, 1), 0x07);
  }
}

TEST(FlyProgram, OtherKeysAreDiscardedAndTheLeftTurnSounds60) {
  const HeadlessResult r = RunHeadless(fly::Main, "<wait 3>x<F1>a<wait 30><Esc>");
  EXPECT_EQ(r.exit_code, 0);
  const auto tones = Tones(r.sound_log);
  EXPECT_GE(tones.front().ms, 2500);
  EXPECT_LT(tones.front().ms, 2600);
  // The three keys are taken one a step; ESC comes 30 s after the last.
  EXPECT_EQ(tones.back().hz, 0u);
  EXPECT_GE(tones.back().ms, 30000);
  EXPECT_LT(tones.back().ms, 45000);
  for (const auto& row : r.rows) EXPECT_EQ(row, std::string(80, ' '));
  std::set<unsigned> heard;
  for (const Tone& t : tones) heard.insert(t.hz);
  EXPECT_TRUE(heard.count(60));
  for (unsigned hz : heard) EXPECT_TRUE(hz == 0 || hz == 40 || hz == 60 || hz == 100 || hz == 250) << hz;
}

}  // namespace

/*
 * Checks the graphics runtime by drawing through its calls and reading pixels, colours, marker
 * state and emulated time back from the machine. The fixture enters graphics mode before each
 * test, and GraphColorMode is called again where a test needs a blank screen. The turtle's origin
 * is pixel (159, 99) and its y grows upwards, so turtle (x, y) is pixel (159 + x, 99 - y). Time
 * bounds are taken from the emulated clock, which drawing advances, and not from the host's.
 */
#include "platform/runtime/graph3.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/render/raster.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/pace.h"
#include "platform/runtime/system.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

using testing::TestSession;

// The session member is built before SetUp runs, so GraphColorMode finds its machine. Count scans
// the whole screen, so an exact total also exposes stray pixels that the single Px checks would
// miss.
struct Graphics : ::testing::Test {
  TestSession s;
  void SetUp() override { GraphColorMode(); }
  int Px(int x, int y) { return s.machine().video.Pixel(x, y); }
  int Count(int color) {
    int n = 0;
    for (int y = 0; y < kGraphHeight; ++y)
      for (int x = 0; x < kGraphWidth; ++x) n += Px(x, y) == color;
    return n;
  }
  int64_t Now() { return s.machine().clock.Now(); }
};

TEST_F(Graphics, GraphColorModeClearsToPaletteZeroOnBlackWithTheTurtleAtHome) {
  // Palette, background and a drawn line are changed first, so that the checks below show
  // GraphColorMode resetting them.
  Palette(1);
  GraphBackground(4);
  Draw(0, 0, 319, 199, 3);
  GraphColorMode();
  EXPECT_EQ(s.machine().video.mode(), 4);
  EXPECT_EQ(s.machine().video.color_select(), 0);
  EXPECT_EQ(Count(0), kGraphWidth * kGraphHeight);
  EXPECT_EQ(Xcor(), 0);
  EXPECT_EQ(Ycor(), 0);
  EXPECT_EQ(Heading(), 0);
  EXPECT_FALSE(s.machine().video.marker().visible);
  Forwd(10);  // pen down: from the centre pixel upwards
  // Ten steps mark eleven pixels, since both ends are drawn: rows 99 down to 89.
  EXPECT_EQ(Px(159, 99), 3);
  EXPECT_EQ(Px(159, 89), 3);
  EXPECT_EQ(Px(159, 88), 0);
}

TEST_F(Graphics, PaletteAndBackgroundSetTheColourRegister) {
  Palette(0);
  GraphBackground(1);
  // Entry 0 is the background and the other three come from the palette. The background set once
  // stays 1 through both later Palette calls.
  EXPECT_EQ(s.machine().video.GraphicsColors(), (std::array<uint8_t, 4>{1, 2, 4, 6}));
  Palette(1);
  EXPECT_EQ(s.machine().video.GraphicsColors(), (std::array<uint8_t, 4>{1, 3, 5, 7}));
  Palette(2);
  EXPECT_EQ(s.machine().video.GraphicsColors(), (std::array<uint8_t, 4>{1, 10, 12, 14}));
}

TEST_F(Graphics, DrawIncludesBothEndsInEveryDirection) {
  // The off points lie just past the ends of each line, so a line one pixel too long fails.
  struct Case { int x1, y1, x2, y2; std::vector<std::pair<int, int>> on, off; };
  const Case cases[] = {
      {10, 10, 20, 10, {{10, 10}, {15, 10}, {20, 10}}, {{9, 10}, {21, 10}}},
      {20, 30, 10, 30, {{10, 30}, {20, 30}}, {{9, 30}, {21, 30}}},
      {5, 40, 5, 50, {{5, 40}, {5, 50}}, {{5, 39}, {5, 51}}},
      {30, 60, 40, 70, {{30, 60}, {35, 65}, {40, 70}}, {{41, 71}, {29, 59}}},
      {50, 80, 50, 80, {{50, 80}}, {{51, 80}, {49, 80}, {50, 81}}},
  };
  for (const Case& c : cases) {
    GraphColorMode();
    Draw(c.x1, c.y1, c.x2, c.y2, 2);
    for (auto [x, y] : c.on) EXPECT_EQ(Px(x, y), 2) << x << "," << y;
    for (auto [x, y] : c.off) EXPECT_EQ(Px(x, y), 0) << x << "," << y;
  }
  GraphColorMode();
  // The line is wider than it is high, so x takes one step per pixel: columns 0 to 9 make ten.
  Draw(0, 0, 9, 3, 1);  // ten pixels, one per column
  EXPECT_EQ(Count(1), 10);
}

TEST_F(Graphics, LinesAreCutAtTheEdgeWithTheSamePixelsAsTheirVisiblePart) {
  // (-160, 0)-(480, 200) crosses x = 0 at y = 50 and x = 320 at y = 150.
  Draw(-160, 0, 480, 200, 1);
  std::vector<int> cut;
  for (int y = 0; y < kGraphHeight; ++y)
    for (int x = 0; x < kGraphWidth; ++x) cut.push_back(Px(x, y));
  GraphColorMode();
  Draw(0, 50, 320, 150, 1);
  std::vector<int> inside;
  for (int y = 0; y < kGraphHeight; ++y)
    for (int x = 0; x < kGraphWidth; ++x) inside.push_back(Px(x, y));
  // Both lines have slope 200 / 640 = 100 / 320, but cutting the long one at a rounded point could
  // shift its steps. Comparing whole screens catches a shift of even one pixel.
  EXPECT_EQ(cut, inside);
  // Columns 0 to 319 hold one pixel each; the end at x = 320 is already off the screen.
  EXPECT_EQ(Count(1), 320);
}

TEST_F(Graphics, HugeLinesCostOnlyWhatTheyShow) {
  const int64_t t0 = Now();
  Draw(-32768, -32768, 32767, 32767, 2);
  EXPECT_EQ(Count(2), 200);  // the diagonal through (0, 0) .. (199, 199)
  EXPECT_EQ(Px(0, 0), 2);
  EXPECT_EQ(Px(199, 199), 2);
  // The line spans 65,536 points but may be charged for one operation and its 200 visible pixels,
  // so the cut has to come before the pixel loop.
  EXPECT_LE(Now() - t0, pace::kTurtleOpUs + 200 * pace::kPixelUs);
  // Entirely outside: nothing drawn, nearly free.
  const int64_t t1 = Now();
  Draw(-32768, 300, 32767, 32767, 3);
  Draw(400, -5, 32767, -5, 3);
  EXPECT_EQ(Count(3), 0);
  EXPECT_LE(Now() - t1, 2 * pace::kTurtleOpUs);
}

TEST_F(Graphics, CircleIsSymmetricAroundItsCentre) {
  Circle(35, 25, 9, 3);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{44, 25}, {26, 25}, {35, 16}, {35, 34}}) EXPECT_EQ(Px(x, y), 3);
  EXPECT_EQ(Px(35, 25), 0);
  EXPECT_EQ(Px(45, 25), 0);
  for (int dy = -9; dy <= 9; ++dy)
    for (int dx = -9; dx <= 9; ++dx) {
      // The first check mirrors left and right, the second swaps the two axes. Together they tie
      // all eight octants to one another, so no separate top-to-bottom check is needed.
      EXPECT_EQ(Px(35 + dx, 25 + dy), Px(35 - dx, 25 + dy));
      EXPECT_EQ(Px(35 + dx, 25 + dy), Px(35 + dy, 25 + dx));
    }
  GraphColorMode();
  Circle(100, 100, 0, 1);
  EXPECT_EQ(Count(1), 1);
  Circle(0, 0, 5, 2);  // partly off the screen
  EXPECT_EQ(Px(5, 0), 2);
  EXPECT_EQ(Px(0, 5), 2);
}

TEST_F(Graphics, FillStopsAtTheBorderAndAtTheFillColour) {
  Draw(10, 10, 30, 10, 1);
  Draw(10, 20, 30, 20, 1);
  Draw(10, 10, 10, 20, 1);
  Draw(30, 10, 30, 20, 1);
  Draw(20, 11, 20, 19, 2);  // a line of the fill colour splits the box
  FillShape(15, 15, 2, 1);
  EXPECT_EQ(Px(11, 11), 2);
  EXPECT_EQ(Px(19, 19), 2);
  EXPECT_EQ(Px(25, 15), 0);  // beyond the fill-coloured line
  EXPECT_EQ(Px(5, 5), 0);
  // Columns 11 to 19 and rows 11 to 19 give 81 pixels, and the dividing line adds its own 9, for
  // 90 in all.
  EXPECT_EQ(Count(2), 9 * 9 + 9);
  // A start on the border or on the fill colour fills nothing.
  FillShape(10, 15, 3, 1);
  FillShape(15, 15, 2, 3);
  EXPECT_EQ(Count(3), 0);
  // With no border at all the whole screen is flooded.
  GraphColorMode();
  FillShape(100, 100, 3, 1);
  EXPECT_EQ(Count(3), kGraphWidth * kGraphHeight);
}

TEST_F(Graphics, GetDotColorReadsZeroOffTheScreenAndNeverTheMarker) {
  Draw(0, 0, 319, 0, 2);
  EXPECT_EQ(GetDotColor(0, 0), 2);
  EXPECT_EQ(GetDotColor(319, 0), 2);
  EXPECT_EQ(GetDotColor(-1, 0), 0);
  EXPECT_EQ(GetDotColor(320, 0), 0);
  EXPECT_EQ(GetDotColor(0, 200), 0);
  ShowTurtle();
  EXPECT_TRUE(s.machine().video.marker().visible);
  // The marker stands at the turtle's pixel (159, 99). Its surroundings still read 0 because the
  // marker is kept apart from the pixels that GetDotColor reads.
  for (int dy = -7; dy <= 7; ++dy)
    for (int dx = -7; dx <= 7; ++dx) EXPECT_EQ(GetDotColor(159 + dx, 99 + dy), 0);
  HideTurtle();
  EXPECT_FALSE(s.machine().video.marker().visible);
}

TEST_F(Graphics, TheMarkerFollowsTheTurtleAndTextModeHidesIt) {
  ShowTurtle();
  PenUp();
  SetPosition(40, -50);
  TurnLeft(90);
  const TurtleMarker& m = s.machine().video.marker();
  EXPECT_TRUE(m.visible);
  // 159 + 40 = 199, and 99 + 50 = 149 because y is turned over.
  EXPECT_EQ(m.x, 199);
  EXPECT_EQ(m.y, 149);
  EXPECT_EQ(m.heading, 270);
  EXPECT_EQ(Count(0), kGraphWidth * kGraphHeight);  // pen up: no trace
  TextMode(LastMode());
  EXPECT_FALSE(s.machine().video.marker().visible);
  Forwd(5);  // in text mode the turtle draws nothing and shows nothing
  EXPECT_FALSE(s.machine().video.marker().visible);
  EXPECT_EQ(s.Row(1), std::string(80, ' '));
}

TEST_F(Graphics, TurnsKeepTheHeadingInZeroTo359) {
  struct Case { int right, left, heading; };
  // The extremes of 16 bits are included: 32767 is 91 * 360 + 7. For -32768 the C++ remainder is
  // -8, which has to be brought up to 352.
  const Case cases[] = {{90, 0, 90}, {0, 90, 270}, {450, 0, 90}, {0, 450, 270}, {-90, 0, 270},
                        {0, -90, 90}, {360, 0, 0}, {32767, 0, 7}, {-32768, 0, 352}, {179, 180, 359}};
  for (const Case& c : cases) {
    SetHeading(0);
    TurnRight(c.right);
    TurnLeft(c.left);
    EXPECT_EQ(Heading(), c.heading) << c.right << " " << c.left;
  }
}

TEST_F(Graphics, TheSquareLandsOnItsCorners) {
  SetPosition(40, -50);
  TurnLeft(90);
  for (int i = 0; i < 4; ++i) {
    Forwd(100);
    TurnRight(90);
  }
  for (auto [x, y] : std::vector<std::pair<int, int>>{{199, 149}, {99, 149}, {99, 49}, {199, 49}}) EXPECT_EQ(Px(x, y), 3);
  // Each side covers 101 pixels, and the four corners are shared: 4 * 101 - 4 = 400.
  EXPECT_EQ(Count(3), 400);
  EXPECT_EQ(Xcor(), 40);
  EXPECT_EQ(Ycor(), -50);
}

TEST_F(Graphics, ThePositionKeepsFractionsBetweenMoves) {
  PenUp();
  TurnRight(45);
  for (int i = 0; i < 10; ++i) Forwd(1);
  EXPECT_EQ(Xcor(), 7);  // 7.07: the fractions add up instead of being lost
  EXPECT_EQ(Ycor(), 7);
  SetPosition(0, 0);
  SetHeading(60);
  Forwd(1);  // (0.87, 0.5): halves round up
  EXPECT_EQ(Xcor(), 1);
  EXPECT_EQ(Ycor(), 1);
  Back(2);  // (-0.87, -0.5)
  EXPECT_EQ(Xcor(), -1);
  // Halves round towards the greater value, so -0.5 gives 0 and not -1.
  EXPECT_EQ(Ycor(), 0);
}

TEST_F(Graphics, WrapBringsTheTurtleBackAtTheOppositeEdge) {
  Wrap();
  PenUp();
  struct Case { int x, y, heading, steps, xcor, ycor; };
  // The field runs from -159 to 160 across and from -100 to 99 upwards, 320 by 200 positions. So
  // 320 steps sideways end where they began, 201 steps up end at 1, and 130 + 40 = 170 becomes 170
  // - 320 = -150.
  const Case cases[] = {
      {160, 0, 90, 1, -159, 0},  {-159, 0, 270, 1, 160, 0}, {0, 99, 0, 1, 0, -100},
      {0, -100, 180, 1, 0, 99},  {0, 0, 90, 320, 0, 0},     {0, 0, 0, 201, 0, 1},
      {130, -79, 90, 40, -150, -79},
  };
  for (const Case& c : cases) {
    SetPosition(c.x, c.y);
    SetHeading(c.heading);
    Forwd(c.steps);
    EXPECT_EQ(Xcor(), c.xcor) << c.x << "," << c.y << " heading " << c.heading;
    EXPECT_EQ(Ycor(), c.ycor) << c.x << "," << c.y << " heading " << c.heading;
  }
  // A wrapping pen draws the part that comes back in.
  GraphColorMode();
  Wrap();
  SetPosition(155, 0);
  SetHeading(90);
  Forwd(10);  // pixels 314..319 then 0..4
  EXPECT_EQ(Px(319, 99), 3);
  EXPECT_EQ(Px(0, 99), 3);
  EXPECT_EQ(Px(4, 99), 3);
  EXPECT_EQ(Px(5, 99), 0);
  // Ten steps touch eleven pixels, six before the edge and five after it. A line drawn straight
  // back across the screen would give far more.
  EXPECT_EQ(Count(3), 11);
}

TEST_F(Graphics, WithoutWrapTheTurtleGoesOnOutsideAndDrawsOnlyWhatShows) {
  const int64_t t0 = Now();
  Forwd(32767);
  EXPECT_EQ(Ycor(), 32767);
  EXPECT_EQ(Count(3), 100);  // rows 99 .. 0
  EXPECT_LE(Now() - t0, 2 * pace::kTurtleOpUs + 100 * pace::kPixelUs);
  Forwd(32767);  // 65534: Ycor gives the low 16 bits
  // 65534 - 65536 = -2. The turtle itself is still far above the screen, so SetPosition brings it
  // home before the next move.
  EXPECT_EQ(Ycor(), -2);
  SetPosition(0, 0);
  // 40000 - 65536 = -25536, so the turtle goes down from the centre and its trace reaches the
  // bottom row, 199.
  Forwd(static_cast<int16_t>(40000));  // -25536: backwards
  EXPECT_EQ(Ycor(), -25536);
  EXPECT_EQ(Px(159, 199), 3);
}

TEST_F(Graphics, TextIsDrawnInCellsAtTheCursorWhateverTheWindow) {
  TextMode(LastMode());
  // The window is set before the switch to graphics to show that GotoXY still counts from its
  // corner there, although the cursor itself starts at the top-left cell of the screen.
  Window(5, 2, 75, 23);
  TextBackground(1);
  TextColor(6);
  GraphColorMode();
  Write("AB");  // the cursor is in the top-left cell; brown & 3 is colour 2
  EXPECT_EQ(RecognizeCell(s.machine(), 0, 0), 'A');
  uint8_t color = 0;
  EXPECT_EQ(RecognizeCell(s.machine(), 1, 0, &color), 'B');
  EXPECT_EQ(color, 2);
  GotoXY(1, 22);  // relative to the window: cell (5, 23)
  Write("7");
  EXPECT_EQ(RecognizeCell(s.machine(), 4, 22), '7');
  // A character overwrites its whole cell.
  Draw(32, 176, 39, 183, 3);
  GotoXY(1, 22);
  Write(" ");
  // Cells are 8 by 8 pixels, so column 4, row 22 covers x 32 to 39 and y 176 to 183. The space
  // must clear both the 7 and the line drawn across it.
  for (int y = 176; y < 184; ++y)
    for (int x = 32; x < 40; ++x) EXPECT_EQ(Px(x, y), 0);
}

TEST_F(Graphics, CtrlBreakEndsADrawingLoop) {
  PenDown();
  // Nothing else ends the loop below: Forwd has to notice the flag and throw.
  s.machine().break_pending = true;
  try {
    for (;;) Forwd(1);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
}

}  // namespace
}  // namespace pc89

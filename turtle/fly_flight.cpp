/*
 * Flies a turtle in random steps inside a box until it enters the escape zone or a key ends the
 * flight. FlyFlight draws the scene and the random numbers; FlyStep turns them into a tone, a
 * move, bounces and the escape test. FlyVariant selects the pauses, tones, zone and exit key, so
 * it must be set before FlyFlight is called.
 */
#include "turtle/fly_flight.h"

#include "common/poll_key.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/graph3.h"
#include "platform/runtime/system.h"
#include "platform/runtime/textio.h"

namespace turtle {

using namespace pc89;

FlightVariant FlyVariant;
bool FlyInside;

namespace {

bool Standalone() { return FlyVariant == FlightVariant::kStandalone; }

// What differs between the two programs' flights.
unsigned StepPause() { return Standalone() ? 2500 : 2000; }
unsigned LeftTurnTone() { return Standalone() ? 60 : 40; }
// The drawn window spans turtle X -119 to -99 and Y 59 to 79 (column - 159, 99 - row). The zones
// only roughly match it, and the standalone one is larger.
bool InEscapeZone(int16_t X, int16_t Y) {
  if (Standalone()) return X > -128 && X < -88 && Y > 60 && Y < 100;
  return X > -118 && X < -98 && Y > 70 && Y < 90;
}

void DrawBox() {
  Draw(20, 10, 299, 10, 1);
  Draw(20, 189, 299, 189, 1);
  Draw(20, 10, 20, 189, 1);
  Draw(299, 10, 299, 189, 1);
}

void DrawEscapeWindow() {
  Draw(40, 20, 60, 20, 1);
  Draw(40, 40, 60, 40, 1);
  Draw(40, 20, 40, 40, 1);
  Draw(60, 20, 60, 40, 1);
}

// Shakes the fly against the wall: five half-turns and moves leave it
// reversed, ten units back.
void Bounce() {
  Sound(250);
  for (int16_t BounceCount = 1; BounceCount <= 5; ++BounceCount) {
    TurnLeft(180);
    Forwd(10);
  }
}

void ShowDistanceTotal(int32_t DistanceTotal) {
  if (Standalone())
    GotoXY(4, 1);
  else
    GotoXY(1, 22);
  Write(DistanceTotal);
}

}  // namespace

void FlyStep(int16_t StepLength, int16_t TurnAngle, uint8_t Action, bool& Inside) {
  if (Action == 1) {
    Sound(40);
    TurnRight(TurnAngle);
    Forwd(StepLength);
  }
  if (Action == 2) {
    Sound(LeftTurnTone());
    TurnLeft(TurnAngle);
    Forwd(StepLength);
  }
  if (Action == 0) {
    Forwd(StepLength + 5);
    Sound(100);
  }
  // The limits lie inside the walls: X 130 is column 289, while the right wall stands at 299.
  if (Xcor() < -130 || Xcor() > 130) Bounce();
  if (Ycor() < -78 || Ycor() > 79) Bounce();
  if (InEscapeZone(Xcor(), Ycor())) {
    HideTurtle();
    NoSound();
    Inside = false;
  }
}

void FlyFlight() {
  bool MenuFlyInside;
  bool& Inside = Standalone() ? FlyInside : MenuFlyInside;

  GraphColorMode();
  DrawBox();
  if (!Standalone()) Write("   Para terminar-->RETURN.");
  DrawEscapeWindow();
  ShowTurtle();
  PenUp();
  Inside = true;
  int32_t DistanceTotal = 0;
  Randomize();

  char KeyChar = 0;
  uint8_t KeyScan = 0;
  bool Done;
  do {
    Delay(StepPause());
    // Separate statements fix the order of the three draws; as arguments of one call their order
    // would be unspecified.
    const int16_t StepLength = static_cast<int16_t>(Random(10));
    const int16_t TurnAngle = static_cast<int16_t>(Random(359));
    const uint8_t Action = static_cast<uint8_t>(Random(3));
    DistanceTotal += StepLength;
    FlyStep(StepLength, TurnAngle, Action, Inside);
    ShowDistanceTotal(DistanceTotal);
    if (Standalone()) {
      PollKey(KeyChar, KeyScan);
      Done = KeyChar == 27 || !Inside;
    } else {
      Done = KeyPressed() || !Inside;
    }
  } while (!Done);

  NoSound();
  if (Standalone()) {
    TextMode(LastMode());
    ClrScr();
  } else {
    // The loop only tests for a key, so this takes the waiting line; after an escape it holds the
    // picture until RETURN.
    ReadLn();
    TextMode(LastMode());
  }
}

}  // namespace turtle

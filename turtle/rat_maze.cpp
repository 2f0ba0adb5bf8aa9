/*
 * Walks a rat among random walls, one RatStep at a time until a key is pressed. Each step measures
 * the distance to the cheese and reads the pixel under the rat, so the screen itself is the map.
 * Comparing that distance with the previous step's decides between going on, searching in a new
 * direction and backing off a wall.
 */
#include "turtle/rat_maze.h"

#include <cmath>

#include "platform/runtime/crt.h"
#include "platform/runtime/graph3.h"
#include "platform/runtime/system.h"
#include "platform/runtime/textio.h"

namespace turtle {

using namespace pc89;

int16_t StepCounter;
int16_t TurnAngle;
int16_t RatColumn, RatRow;
int16_t PixelColour;
double Distance, PreviousDistance;

namespace {

constexpr int CheeseX = 35, CheeseY = 25, CheeseRadius = 9;
constexpr int Wall = 1;

void DrawCheese() {
  Circle(CheeseX, CheeseY, CheeseRadius, 3);
  FillShape(CheeseX, CheeseY, 2, 3);
}

void DrawFrame() {
  Draw(20, 10, 299, 10, Wall);
  Draw(20, 189, 299, 189, Wall);
  Draw(20, 10, 20, 189, Wall);
  Draw(299, 10, 299, 189, Wall);
}

void DrawWalls() {
  for (int16_t i = 1; i <= 10; ++i) {
    const int16_t Start = static_cast<int16_t>(Random(30));
    const int16_t End = static_cast<int16_t>(Random(269));
    Draw(30 + Start, 15 * i + 10, 30 + End, 15 * i + 10, Wall);
  }
  for (int16_t i = 1; i <= 10; ++i) {
    const int16_t Column = static_cast<int16_t>(Random(270));
    Draw(30 + Column, 15 * i + 10, 30 + Column, 15 * i + 25, Wall);
  }
}

// The turtle's origin is screen pixel (159, 99) with Y upwards: the start, (130, -79), is column
// 289, row 178.
void LocateRat() {
  RatColumn = static_cast<int16_t>(Xcor() + 159);
  RatRow = static_cast<int16_t>(99 - Ycor());
}

void ShowDistance() {
  GotoXY(1, 22);
  // The trailing blanks wipe digits left by a longer number, as when 100 becomes 99.
  Write("Distancia=", std::lround(Distance), "    ");
}

// Farther and free: up to ten single steps, two seconds apart, stopping at
// the first wall.
void Search() {
  StepCounter = 0;
  TurnLeft(TurnAngle);
  do {
    Delay(2000);
    Forwd(1);
    LocateRat();
    PixelColour = static_cast<int16_t>(GetDotColor(RatColumn, RatRow));
    ++StepCounter;
  } while (!(PixelColour == Wall || StepCounter > 9));
}

void StepOffWall() {
  Back(3);
  TurnLeft(TurnAngle);
  Forwd(1);
}

// At the cheese: the cheese turns into wall, then tones and rings. The
// loops count in the step counter, which is left at 5.
void Celebrate() {
  Circle(CheeseX, CheeseY, CheeseRadius, Wall);
  FillShape(CheeseX, CheeseY, 2, Wall);
  StepCounter = 0;
  do {
    ++StepCounter;
    Delay(100);
    Sound(3000);
    Delay(100);
    Sound(30 * StepCounter);
  } while (StepCounter < 3);
  NoSound();
  StepCounter = 0;
  do {
    ++StepCounter;
    // These rings, radius 10 to 14, are in wall colour, so later steps read them as walls.
    Circle(CheeseX, CheeseY, CheeseRadius + StepCounter, Wall);
  } while (StepCounter < 5);
}

}  // namespace

void RatStep() {
  NoSound();
  ++StepCounter;
  if (StepCounter == 10) {
    Sound(3000);
    StepCounter = 0;
  }
  TurnAngle = static_cast<int16_t>(Random(180) - 90);
  LocateRat();
  Distance = std::sqrt(static_cast<double>((RatColumn - CheeseX) * (RatColumn - CheeseX) +
                                           (RatRow - CheeseY) * (RatRow - CheeseY)));
  PixelColour = static_cast<int16_t>(GetDotColor(RatColumn, RatRow));
  ShowDistance();
  if (Distance <= PreviousDistance && PixelColour != Wall) {
    Sound(20);
    Forwd(1);
  }
  if (Distance <= PreviousDistance && PixelColour == Wall) StepOffWall();
  // Search updates PixelColour, so this test must come before the next one: if the search ends on
  // a wall, the rat backs off within the same step. Distance still holds the value from before the
  // moves.
  if (Distance > PreviousDistance && PixelColour != Wall) Search();
  if (Distance > PreviousDistance && PixelColour == Wall) StepOffWall();
  if (Distance < 8.0) Celebrate();
  PreviousDistance = Distance;
}

void RatInMaze() {
  StepCounter = 0;
  TurnAngle = 0;
  RatColumn = RatRow = 0;
  PixelColour = 0;
  Distance = PreviousDistance = 0;

  GraphColorMode();
  Wrap();
  ShowTurtle();
  PenUp();
  SetPosition(130, -79);
  DrawCheese();
  DrawFrame();
  Randomize();
  DrawWalls();
  WriteLn("   Otra opcion-->RETURN.");
  Distance = 0;
  // With 0 here the first step, about 297 pixels from the cheese, counts as farther, so the rat
  // searches or backs off.
  PreviousDistance = 0;
  StepCounter = 0;

  do {
    RatStep();
  } while (!KeyPressed());

  NoSound();
  ReadLn();
  TextMode(LastMode());
}

}  // namespace turtle

// The rat in the maze: a random walk steered by the distance to the cheese,
// through walls drawn at random; every pixel of colour 1 is a wall.
#pragma once
#include <cstdint>

namespace turtle {

// The walk's state; RatInMaze sets all of it afresh at each call.
extern int16_t StepCounter;  // periodic tone, search tries, celebration loops
extern int16_t TurnAngle;
extern int16_t RatColumn, RatRow;
extern int16_t PixelColour;
extern double Distance, PreviousDistance;

void RatInMaze();
// One step of the walk, from where the rat stands.
void RatStep();

}  // namespace turtle

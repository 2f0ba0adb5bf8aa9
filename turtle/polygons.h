// Regular polygons from a side, an interior angle and a number of sides,
// drawn once or repeated in turns round the centre of the screen.
#pragma once
#include <cstdint>

namespace turtle {

// True only while the repeated drawing runs: DrawPolygon then draws from
// where the turtle stands and neither prepares the screen nor waits.
extern bool RepeatMode;

void PolygonDemo();
void DrawPolygon(int16_t Side, int16_t Angle, int16_t Sides, uint16_t Color);
void DrawRotatedPolygons(int16_t Side, int16_t Angle, int16_t Sides, uint16_t Turns);

}  // namespace turtle

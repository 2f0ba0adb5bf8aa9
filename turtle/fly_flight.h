// The fly's flight in its box: random steps, bounces off the walls, and the
// escape near the small window. The menu of turtle_demos and the fly program
// run it with their own constants.
#pragma once
#include <cstdint>

namespace turtle {

enum class FlightVariant { kMenu, kStandalone };
// Which program's flight runs; set by each program's entry.
extern FlightVariant FlyVariant;
// The fly program's own flag: true until the fly escapes. Its main body reads
// it after the flight; the menu's flight keeps a flag of its own.
extern bool FlyInside;

void FlyFlight();
// One step after its draws: the action, the bounces, the escape test.
void FlyStep(int16_t StepLength, int16_t TurnAngle, uint8_t Action, bool& Inside);

}  // namespace turtle

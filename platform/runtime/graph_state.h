// State of the graphics and turtle layer, kept in the session.
#pragma once
#include <cstdint>

namespace pc89 {

struct GraphState {
  // Turtle position in the turtle frame, to a fraction of a pixel.
  double x = 0, y = 0;
  int heading = 0;  // degrees, 0 up, clockwise, 0..359
  bool pen_down = true;
  bool wrap = false;
  bool shown = false;
  uint8_t pen_color = 3;
};

}  // namespace pc89

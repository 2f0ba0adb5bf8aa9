// CGA drawing and turtle graphics on the 320x200 four-colour screen.
// Screen points are (x, y), x 0-319 from the left, y 0-199 from the top.
// The turtle lives in its own frame: origin at screen pixel (159, 99), x to
// the right, y upwards, headings in degrees with 0 up and growing clockwise.
// Lines are cut off at the screen's edge; drawing outside it costs nothing.
#pragma once
#include <cstdint>

namespace pc89 {

// 320x200 in four colours, palette 0, black background, screen cleared, the
// text cursor in the top-left cell; the turtle at home (0, 0) heading up,
// pen down, hidden, no wrapping.
void GraphColorMode();
// Palette 0: green, red, brown; 1: cyan, magenta, white; 2 and 3 the same
// in their bright shades.
void Palette(int n);
// Colour 0 of the graphics screen, a CGA colour 0-15.
void GraphBackground(int color);

// A line between two screen points, both ends included, in colour 0-3.
void Draw(int x1, int y1, int x2, int y2, int color);
// A circle outline centred at screen point (x, y).
void Circle(int x, int y, int radius, int color);
// Floods from (x, y) with `fill`, stopped by pixels of `border` or `fill`.
void FillShape(int x, int y, int fill, int border);
// The colour of a screen pixel as drawn (0 outside the screen); the turtle
// marker is never part of it.
int GetDotColor(int x, int y);

void SetPenColor(int color);
// Puts the turtle at (x, y) of its frame without drawing.
void SetPosition(int x, int y);
void Forwd(int distance);
void Back(int distance);
void TurnLeft(int degrees);
void TurnRight(int degrees);
void SetHeading(int degrees);
int Heading();
// The turtle's position in whole pixels of its frame.
int16_t Xcor();
int16_t Ycor();
void PenUp();
void PenDown();
void ShowTurtle();
void HideTurtle();
// With wrapping on, a turtle leaving the screen at one edge comes back at
// the opposite one; without it, it goes on outside and its lines are cut.
void Wrap();
void NoWrap();

}  // namespace pc89

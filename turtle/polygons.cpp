/*
 * Asks for a side, an interior angle and a number of sides, then draws the figure once or turned
 * repeatedly about the centre. Both routes end in DrawPolygon; RepeatMode tells it whether it owns
 * the screen and the final wait, or whether DrawRotatedPolygons does. That flag must therefore be
 * right before each call.
 */
#include "turtle/polygons.h"

#include "platform/runtime/crt.h"
#include "platform/runtime/graph3.h"
#include "platform/runtime/textio.h"

namespace turtle {

using namespace pc89;

bool RepeatMode;

void DrawPolygon(int16_t Side, int16_t Angle, int16_t Sides, uint16_t Color) {
  if (!RepeatMode) {
    GraphColorMode();
    SetPosition(40, -50);  // screen pixel (199, 149): the first side runs left from there
    TurnLeft(90);
  }
  Palette(0);
  GraphBackground(1);
  SetPenColor(Color);
  // The turtle turns by the exterior angle: for a triangle, 180 - 60 = 120, and three such turns
  // make 360 and close it.
  const int16_t Turn = static_cast<int16_t>(180 - Angle);
  for (int32_t i = 1; i <= Sides; ++i) {
    Forwd(Side);
    TurnRight(Turn);
  }
  if (!RepeatMode) {
    ReadLn();
    TextMode(LastMode());
  }
}

void DrawRotatedPolygons(int16_t Side, int16_t Angle, int16_t Sides, uint16_t Turns) {
  GraphColorMode();
  RepeatMode = true;
  uint16_t ColorCounter = 0;
  // The counter is wider than Turns, so 65535 still ends the loop; with 0 the body, and its
  // division by Turns, never runs.
  for (uint32_t j = 1; j <= Turns; ++j) {
    ++ColorCounter;
    if (ColorCounter > 3) ColorCounter = 1;
    DrawPolygon(Side, Angle, Sides, ColorCounter);
    SetPosition(0, 0);
    // Whole degrees only: 7 turns give 51 each, 357 in all.
    TurnRight(360 / Turns);
  }
  ReadLn();
  RepeatMode = false;
  TextMode(LastMode());
}

void PolygonDemo() {
  TextBackground(3);
  TextColor(0);
  ClrScr();
  WriteLn();
  WriteLn("                           POLIGONOS REGULARES");
  WriteLn("                          #####################");
  WriteLn();
  WriteLn("            Dibujaremos poligonos regulares,para lo cual se pide");
  WriteLn("          el valor del lado,el angulo interior de cada vertice y");
  WriteLn("          el numero de lados.");
  WriteLn();
  int16_t Side, Angle, Sides;
  Write("                  Lado=");
  ReadLn(Side);
  WriteLn();
  Write("                  Angulo=");
  ReadLn(Angle);
  WriteLn();
  Write("                  Numero de lados=");
  ReadLn(Sides);
  WriteLn();
  WriteLn();
  Write("          Quieres giros? s/n ");
  char Answer = ReadKey();
  WriteLn();
  if (Answer >= 'a' && Answer <= 'z') Answer = static_cast<char>(Answer - 'a' + 'A');
  if (Answer == 'S') {
    WriteLn();
    Write("          Numero de giros=");
    uint16_t Turns;
    ReadLn(Turns);
    DrawRotatedPolygons(Side, Angle, Sides, Turns);
  } else {
    RepeatMode = false;
    DrawPolygon(Side, Angle, Sides, 3);
  }
}

}  // namespace turtle

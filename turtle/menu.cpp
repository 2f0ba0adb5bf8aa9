#include "turtle/menu.h"

#include <string>

#include "platform/runtime/crt.h"
#include "platform/runtime/textio.h"
#include "turtle/fly_flight.h"
#include "turtle/polygons.h"
#include "turtle/rat_maze.h"

namespace turtle {

using namespace pc89;

char MenuChoice;

namespace {

// An option, right-aligned in a field of 45 columns.
void WriteOption(const std::string& Text) { WriteLn(std::string(45 - Text.size(), ' '), Text); }

void ShowMenu() {
  TextBackground(1);
  TextColor(6);
  ClrScr();
  Window(5, 2, 75, 23);
  WriteLn();
  WriteLn("     Programa que utiliza la unidad GRAPH3,las diferentes opciones");
  WriteLn();
  WriteLn("   que se presentan son las siguientes:");
  WriteLn();
  WriteLn(" ", std::string(67, '='));
  WriteLn();
  WriteLn();
  WriteLn();
  WriteOption("1-->Dibujar poligonos regulares");
  WriteLn();
  WriteOption("2-->El revoloteo de la mosca   ");
  WriteLn();
  WriteOption("3-->La rata en el laberinto    ");
  WriteLn();
  WriteOption("4-->Fin del programa           ");
  WriteLn();
  WriteLn();
  WriteLn();
  WriteLn();
}

// Asks until the first character of a line is one of the options; nothing
// is said about a wrong one and what was typed stays on the screen.
void ReadChoice() {
  do {
    GotoXY(5, 20);
    Write("     OPCION: ");
    ReadLn(MenuChoice);
  } while (MenuChoice < '1' || MenuChoice > '4');
}

}  // namespace

void DemoMenu() {
  do {
    RepeatMode = false;
    ShowMenu();
    ReadChoice();
    switch (MenuChoice) {
      case '1':
        PolygonDemo();
        break;
      case '2':
        FlyFlight();
        break;
      case '3':
        RatInMaze();
        break;
      default:
        ShowCredits();
        break;
    }
  } while (MenuChoice != '4');
}

void ShowCredits() {
  ClrScr();
  WriteLn();
  WriteLn("Zemprano  Sept-89");
}

}  // namespace turtle

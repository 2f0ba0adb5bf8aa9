#include "turtle/turtle_demos.h"

#include "turtle/fly_flight.h"
#include "turtle/menu.h"
#include "turtle/polygons.h"

namespace turtle_demos {

using namespace turtle;

void Main() {
  MenuChoice = 0;
  RepeatMode = false;
  FlyVariant = FlightVariant::kMenu;
  FlyInside = false;  // the fly program's; the menu's flight keeps its own
  DemoMenu();
}

}  // namespace turtle_demos

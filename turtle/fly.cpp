/*
 * Runs the standalone flight and shows the credits only when the fly has escaped.
 */
#include "turtle/fly.h"

#include "turtle/fly_flight.h"
#include "turtle/menu.h"

namespace fly {

using namespace turtle;

void Main() {
  FlyVariant = FlightVariant::kStandalone;
  FlyInside = true;
  FlyFlight();
  if (!FlyInside) ShowCredits();
}

}  // namespace fly

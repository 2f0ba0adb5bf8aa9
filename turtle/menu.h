// The demonstration menu of turtle_demos and the credits line, which the
// fly program shows too.
#pragma once

namespace turtle {

// The option read last: "1" to "4" once it has been accepted.
extern char MenuChoice;

// Shows the menu and runs the chosen demonstration until option 4.
void DemoMenu();
// Clears the window, leaves its first row empty and writes the credits.
void ShowCredits();

}  // namespace turtle

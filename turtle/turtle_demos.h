/*
 * Entry of the demonstrations, for the launcher's table and their own executable.
 */
#pragma once

namespace turtle_demos {
void Main();
}

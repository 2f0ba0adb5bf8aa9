/*
 * Entry shared by the launcher's table and the fly executable's own main.
 */
#pragma once

namespace fly {
void Main();
}

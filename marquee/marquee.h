// marquee: two strips spell "NO ES UN VIRUS" near the screen's edges, one
// scrolling up and one down, while random characters appear, until ESC.
#pragma once

namespace marquee {
void Main();
}

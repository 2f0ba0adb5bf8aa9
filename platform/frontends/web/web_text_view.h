// The page's text view of the screen (web/src/page.js): the screen as text,
// as --screen-text writes it, and the cursor, as --screen-cursor writes it,
// for assistive technology beside the canvas.
#pragma once
#include <cstdint>
#include <string>

namespace pc89 {

class Machine;

// Hands the page the screen's text when it differs from `last` (which it
// then holds), with `tick_us`, the emulated time of the picture.
void SendScreenText(const Machine& m, int64_t tick_us, std::string& last);

}  // namespace pc89

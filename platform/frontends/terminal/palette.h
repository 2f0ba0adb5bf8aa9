// The CGA's sixteen colours on a terminal: which way the terminal can show
// them, and the colour numbers and escape codes for each way.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/machine/video.h"

namespace pc89 {

enum class ColourMode {
  kRedefined,   // the terminal's palette entries set to the exact CGA colours
  kDirect,      // a direct-colour terminal: colour numbers are RGB values
  kNearest256,  // the nearest of the 256-colour cube and grey ramp
  kAnsi16,      // the sixteen ANSI colours
  kAnsi8,       // eight ANSI colours, bold for the bright ones
  kMono,        // no colour at all
};

struct ColourCaps {
  int colors = 0;             // how many the terminal's description has
  bool redefinable = false;   // its description lets us set palette entries
  bool direct = false;        // its colour numbers are RGB values
  bool answers_palette = false;  // it answered a palette query (OSC 4), so it takes them
};

ColourMode ChooseColourMode(const ColourCaps& caps);

// The palette entry we redefine for CGA colour `cga`: the one that is
// nearest already (of 256, or of the ANSI sixteen), so that a terminal that
// claims it can change colours but does not still comes close.
int RedefinedEntry(uint8_t cga, int colors);
// The terminal's colour number for CGA colour `cga` (0-15) in `mode`; with
// fewer than 16 colours, bright foregrounds are the dark ones in bold.
int TerminalColour(ColourMode mode, uint8_t cga, int colors);
// A CGA colour as the ANSI colour number (0-15): the two orders differ.
int AnsiColour(uint8_t cga);
// The nearest entry 16-255 of the 256-colour palette.
int Nearest256(Rgb c);
// A colour byte on the 0-1000 scale of curses that the terminal's own
// arithmetic turns back into exactly that byte.
int CursesLevel(uint8_t v);

// How text written past the screen library (the last screen, left in the
// scrollback) gets its colours.
enum class SgrStyle { kTrueColour, k256, k16, k8, kNone };
// Appends the escape that sets foreground `fg` and background `bg` (CGA
// 0-15). No allocation: used from signal handlers too.
void AppendSgr(SgrStyle style, uint8_t fg, uint8_t bg, char* buf, size_t& len, size_t cap);

}  // namespace pc89

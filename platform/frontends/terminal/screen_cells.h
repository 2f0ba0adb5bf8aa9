// The emulated screen as terminal cells (a Unicode glyph in CGA colours),
// and the last screen written out as plain terminal text for the scrollback.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/frontends/terminal/palette.h"

namespace pc89 {

struct TermCell {
  char32_t glyph = U' ';
  uint8_t fg = 7, bg = 0;  // CGA colours 0-15
  bool operator==(const TermCell&) const = default;
};

// The 80x25 text screen from video memory (character, attribute pairs).
// With blink enabled, the attribute's top bit blinks the character (hidden
// while `blink_on` is false) and the background has eight colours.
void TextCells(const uint8_t* vram, bool blink_enabled, bool blink_on, TermCell* out);

// The screen as lines of coloured text ending in CR LF, with trailing blank
// (black) cells and rows left out, so the shell's prompt follows it as it
// followed the program under DOS. Returns the length written into `buf`; no
// allocation, so a signal handler can use it.
size_t FormatScrollback(const TermCell* cells, int cols, int rows, SgrStyle style, char* buf, size_t cap);

}  // namespace pc89

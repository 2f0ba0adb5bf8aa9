/*
 * Pins down how an 80x25 screen of character and attribute bytes becomes terminal cells, then text
 * with colour escapes, and how the sixteen CGA colours are shown on terminals of differing
 * ability. Screen builds the video memory, the tests poke bytes into it, and Scrollback passes it
 * through TextCells and then FormatScrollback. The palette test needs no screen: it goes from a
 * terminal's abilities to a colour mode, and from a mode and a colour to the terminal's own
 * number.
 */
#include "platform/frontends/terminal/screen_cells.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pc89 {
namespace {

std::vector<uint8_t> Screen(uint8_t attr) {
  // The character is at the even offset and its attribute at the odd one, so the cell at column 3
  // of row 2 starts at (2 * 80 + 3) * 2.
  std::vector<uint8_t> v(80 * 25 * 2);
  for (size_t i = 0; i < v.size(); i += 2) v[i] = ' ', v[i + 1] = attr;
  return v;
}

// The first flag says whether attribute bit 7 means blinking, the second whether blinking
// characters are showing now. 0x9E gives background 1 with blinking on, as bit 7 is then taken
// away, and background 9 with it off.
TEST(TextCells, BlinkHidesTheCharacterAndLimitsTheBackground) {
  auto vram = Screen(0x07);
  vram[0] = 'A', vram[1] = 0x9E;  // blinking yellow on blue
  vram[2] = 3, vram[3] = 0xC4;    // a heart, red on bright red without blink
  TermCell cells[80 * 25];
  TextCells(vram.data(), true, true, cells);
  EXPECT_EQ(cells[0], (TermCell{U'A', 14, 1}));
  EXPECT_EQ(cells[1], (TermCell{U'\u2665', 4, 4}));
  TextCells(vram.data(), true, false, cells);
  EXPECT_EQ(cells[0], (TermCell{U' ', 14, 1}));
  TextCells(vram.data(), false, false, cells);
  EXPECT_EQ(cells[0], (TermCell{U'A', 14, 9}));
  EXPECT_EQ(cells[1], (TermCell{U'\u2665', 4, 12}));
}

std::string Scrollback(const std::vector<uint8_t>& vram, SgrStyle style) {
  TermCell cells[80 * 25];
  TextCells(vram.data(), true, true, cells);
  std::string out(64 * 1024, '\0');
  // The formatter fills a fixed buffer and returns the length used, to which the string is then
  // cut.
  out.resize(FormatScrollback(cells, 80, 25, style, out.data(), out.size()));
  return out;
}

// Rows 0 and 1 come out as bare line ends and the three leading blanks stay, because text follows
// them; only what is blank up to the end is dropped.
TEST(Scrollback, LeavesOutTrailingBlankCellsAndRows) {
  auto vram = Screen(0x07);
  vram[(2 * 80 + 3) * 2] = 'h', vram[(2 * 80 + 4) * 2] = 'i';
  EXPECT_EQ(Scrollback(vram, SgrStyle::kNone), "\r\n\r\n   hi\r\n");
  EXPECT_EQ(Scrollback(Screen(0x07), SgrStyle::k256), "");
}

// Cells a and b share an attribute, so one escape serves both. With eight colours the bright
// foreground 14 becomes bold plus 33.
TEST(Scrollback, GivesEachColourChangeItsEscape) {
  auto vram = Screen(0x07);
  vram[0] = 'a', vram[1] = 0x1E;  // yellow on blue
  vram[2] = 'b', vram[3] = 0x1E;
  vram[4] = 'c', vram[5] = 0x07;
  EXPECT_EQ(Scrollback(vram, SgrStyle::k256), "\x1b[0;38;5;227;48;5;19mab\x1b[0;38;5;248;48;5;16mc\x1b[0m\r\n");
  EXPECT_EQ(Scrollback(vram, SgrStyle::kTrueColour).substr(0, 30), "\x1b[0;38;2;255;255;85;48;2;0;0;1");
  EXPECT_EQ(Scrollback(vram, SgrStyle::k16).substr(0, 10), "\x1b[0;93;44m");
  EXPECT_EQ(Scrollback(vram, SgrStyle::k8).substr(0, 12), "\x1b[0;1;33;44m");
}

// Blanks on a coloured background are visible, so they must not be trimmed like those on black.
TEST(Scrollback, AFullBlueScreenIsKeptWhole) {
  const std::string s = Scrollback(Screen(0x17), SgrStyle::k16);
  size_t lines = 0;
  for (size_t p = 0; (p = s.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 25u);
}

TEST(Palette, ChoosesTheBestWayAndMapsColours) {
  EXPECT_EQ(ChooseColourMode({256, true, false}), ColourMode::kRedefined);
  EXPECT_EQ(ChooseColourMode({0x1000000, false, true}), ColourMode::kDirect);
  EXPECT_EQ(ChooseColourMode({256, false, false}), ColourMode::kNearest256);
  EXPECT_EQ(ChooseColourMode({16, false, false}), ColourMode::kAnsi16);
  EXPECT_EQ(ChooseColourMode({8, true, false}), ColourMode::kAnsi8);
  // A terminal that answered a palette query takes all sixteen entries,
  // whatever its description says; bright ones are then shown in bold.
  EXPECT_EQ(ChooseColourMode({8, false, false, true}), ColourMode::kRedefined);
  // CGA numbers have blue in bit 0 and red in bit 2, ANSI numbers the reverse: 14 is bright red
  // plus green, which is 3 once bold stands for the bright bit.
  EXPECT_EQ(TerminalColour(ColourMode::kRedefined, 14, 8), 3);
  EXPECT_EQ(ChooseColourMode({0, false, false}), ColourMode::kMono);
  // Redefined entries are the nearest ones already, and all different.
  EXPECT_EQ(TerminalColour(ColourMode::kRedefined, 9, 256), Nearest256({0x55, 0x55, 0xFF}));
  EXPECT_EQ(TerminalColour(ColourMode::kRedefined, 1, 16), 4);
  // Two colours sharing an entry would overwrite each other when the palette is redefined.
  std::set<int> entries;
  for (uint8_t i = 0; i < 16; ++i) entries.insert(RedefinedEntry(i, 256));
  EXPECT_EQ(entries.size(), 16u);
  EXPECT_EQ(TerminalColour(ColourMode::kDirect, 6, 0x1000000), 0xAA5500);
  EXPECT_EQ(TerminalColour(ColourMode::kAnsi16, 1, 16), 4);   // blue
  EXPECT_EQ(TerminalColour(ColourMode::kAnsi16, 12, 16), 9);  // light red
  // Blue 0xAA, 170, is nearest to the colour cube's level 175, the third step of blue, hence 16 +
  // 3.
  EXPECT_EQ(Nearest256({0, 0, 0xAA}), 19);
  EXPECT_EQ(Nearest256({0x55, 0x55, 0x55}), 240);
  // The terminal's own arithmetic, value * 255 / 1000, gives the byte back.
  for (const int v : {0x00, 0x55, 0xAA, 0xFF}) EXPECT_EQ(CursesLevel(static_cast<uint8_t>(v)) * 255 / 1000, v);
}

}  // namespace
}  // namespace pc89

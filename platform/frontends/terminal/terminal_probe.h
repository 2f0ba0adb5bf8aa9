// What the front-end asks the terminal at start, in one round trip, and what
// the answers tell: whether it shows pixels (kitty graphics, sixel and the
// largest sixel image it takes), whether it takes palette changes (it
// answered an OSC 4 query), and the user's cursor style and colours, so that
// exactly those are given back at the end. The device-attributes request
// (DA1) goes last: every terminal answers it, and answers in order, so once
// its answer is in, every other answer there will be is in too.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pc89 {

enum class PixelProtocol { kNone, kSixel, kKitty };

struct TerminalReplies {
  bool kitty = false;           // the kitty graphics query was answered OK
  bool kitty_frames = false;    // and it edits an image's frame in place
  bool sixel = false;           // DA1 lists attribute 4
  bool done = false;            // DA1's answer has come
  int sixel_width = 0, sixel_height = 0;  // the largest sixel image (XTSMGRAPHICS); 0: not told
  int cursor_style = -1;        // DECSCUSR's parameter as the user had it; -1: not told
  std::map<int, std::string> palette;  // entry -> its colour as the terminal wrote it ("rgb:...")

  PixelProtocol Protocol() const;
  // The terminal answered a palette query, so it takes palette changes.
  bool TakesPalette() const { return !palette.empty(); }
};

// The queries, in one string: kitty graphics (and its frame editing), the
// sixel geometry, the cursor style, the palette entries `entries`, then DA1.
std::string ProbeQuery(const std::vector<int>& entries);
// Takes the answers out of `input` (bytes read from the terminal), leaving
// any other bytes, such as keys typed meanwhile, in order. A reply cut short
// stays in `input` for the next read to complete.
void TakeProbeReplies(std::string& input, TerminalReplies& replies);
// One DA1 answer, "Esc [ ? 62 ; 4 ; 22 c": true when it is one; `sixel` when
// one of its parameters is exactly 4.
bool ParseDa1(std::string_view reply, bool& sixel);

// What gives the user's cursor style back: DECSCUSR with what was answered.
std::string CursorStyleRestore(int style);
// Sets palette entry `entry` to 8-bit RGB, and gives it back as it was:
// the answered colour, else the terminal's default for it.
std::string PaletteSet(int entry, int r, int g, int b);
std::string PaletteRestore(int entry, const TerminalReplies& replies);

}  // namespace pc89

// What the front-end asks the terminal at start, and what the answers tell.
//
// Two rounds. The first asks only what every terminal and multiplexer
// answers or ignores safely, all control sequences: the secondary device
// attributes (DA2), the version (XTVERSION) and the cursor position (CPR),
// whose answer comes from everyone and comes last. With `TERM`, `TMUX` and
// `STY` these tell whether a multiplexer is in between: tmux before 3.4
// takes an application string (APC) for the pane's title and GNU screen for
// its status line, so under those the second round asks nothing in string
// form. The second round asks whether the terminal shows pixels (kitty
// graphics, sixel and the largest sixel image it takes), its window and
// cell sizes in pixels, the user's cursor style, colours and meta key mode,
// so that exactly those are given back at the end; the device attributes
// (DA1) go last, as every terminal answers them, in order.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pc89 {

enum class PixelProtocol { kNone, kSixel, kKitty };
enum class Multiplexer { kNone, kTmux, kScreen };

struct TerminalReplies {
  // The first round.
  bool identified = false;      // the cursor position report came
  int da2_type = -1;            // DA2's first parameter: 83 GNU screen, 84 tmux; -1: not told
  std::string version;          // XTVERSION's text ("tmux 3.3a", "XTerm(379)"); empty: not told
  // The second round.
  bool kitty = false;           // the kitty graphics query was answered OK
  bool kitty_frames = false;    // and it edits an image's frame in place
  bool sixel = false;           // DA1 lists attribute 4
  bool done = false;            // DA1's answer has come
  int sixel_width = 0, sixel_height = 0;  // the largest sixel image (XTSMGRAPHICS); 0: not told
  int window_width = 0, window_height = 0;  // the text area in pixels (XTWINOPS 14); 0: not told
  int cell_width = 0, cell_height = 0;      // a character cell in pixels (XTWINOPS 16); 0: not told
  int cursor_style = -1;        // DECSCUSR's parameter as the user had it; -1: not told
  int meta_escape = 0;          // mode 1036 (meta sends Esc) as DECRPM tells: 1 set, 2 reset; 0: not told
  std::map<int, std::string> palette;  // entry -> its colour as the terminal wrote it ("rgb:...")
  char skipping = 0;  // inside a string answer too long to be any of ours ('_', 'P', ']'): dropped to its end
  size_t skip_at = 0; // where in the input it goes on

  PixelProtocol Protocol() const;
  // The terminal answered a palette query, so it takes palette changes.
  bool TakesPalette() const { return !palette.empty(); }
};

// What the environment says of the terminal.
struct TerminalEnv {
  std::string term, tmux, sty, term_program, term_program_version;
  static TerminalEnv FromProcess();
};

// The first round's questions.
std::string IdentityQuery();
// The multiplexer between us and the terminal, from the answers of the
// first round and the environment.
Multiplexer FindMultiplexer(const TerminalEnv& env, const TerminalReplies& replies);
// What may be asked in string form: everything (APC, DCS, OSC) with no
// multiplexer or a tmux of 3.4 or later, which ignores what it does not
// know; under an older tmux only the palette (OSC 4, which it keeps for the
// pane and answers), not APC (a title to it) nor DCS; under GNU screen
// nothing (APC is its status line, DCS goes through to the terminal).
enum class ProbeScope { kControlsOnly, kPalette, kEverything };
ProbeScope ScopeOfQuestions(const TerminalEnv& env, const TerminalReplies& replies);

// The second round's questions, in one string: kitty graphics (and its frame
// editing) and the cursor style, and the palette entries `entries`, as
// `scope` allows; the sixel geometry, the meta key mode and the pixel sizes
// always; then DA1.
std::string ProbeQuery(const std::vector<int>& entries, ProbeScope scope);
// The pixel sizes again, after a resize (answers read by the key decoder).
std::string PixelSizeQuery();
// Takes the answers out of `input` (bytes read from the terminal), leaving
// any other bytes, such as keys typed meanwhile, in order. A reply cut short
// stays in `input` for the next read to complete.
void TakeProbeReplies(std::string& input, TerminalReplies& replies);
// One DA1 answer, "Esc [ ? 62 ; 4 ; 22 c": true when it is one; `sixel` when
// one of its parameters is exactly 4.
bool ParseDa1(std::string_view reply, bool& sixel);
// A colour as a palette answer gives it and as it may be written back:
// "rgb:" and three groups of one to four hex digits.
bool IsColourSpec(std::string_view colour);

// What gives the user's cursor style back: DECSCUSR with what was answered.
std::string CursorStyleRestore(int style);
// Sets palette entry `entry` to 8-bit RGB, and gives it back as it was:
// the answered colour, else the terminal's default for it.
std::string PaletteSet(int entry, int r, int g, int b);
std::string PaletteRestore(int entry, const TerminalReplies& replies);
// The terminal modes we change while running, and what gives them back:
// meta sends Esc (so Alt+key comes as Esc and the key) where it was off.
std::string ModesEnter(const TerminalReplies& replies);
std::string ModesLeave(const TerminalReplies& replies);

}  // namespace pc89

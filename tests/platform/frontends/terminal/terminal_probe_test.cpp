/*
 * Checks the questions put to a terminal and how its answers are picked out of the same input that
 * carries typed keys. TakeProbeReplies moves finished answers from the buffer into a
 * TerminalReplies, from which the picture protocol, the multiplexer and the scope of further
 * questions are worked out. There are two rounds: a cursor position report ends the first and sets
 * identified, the DA1 answer ends the second and sets done. The stored answers also give the
 * strings that put the user's colours, cursor and modes back.
 */
#include "platform/frontends/terminal/terminal_probe.h"

#include <gtest/gtest.h>

namespace pc89 {
namespace {

// Sixel is the parameter 4 as a whole number, in any place of the list: ?14;44;24 has the digit
// but not the parameter. Without the question mark or the final c the reply is not a DA1 answer.
TEST(TerminalProbe, ReadsDa1Exactly) {
  const struct {
    const char* reply;
    bool valid, sixel;
  } cases[] = {
      {"\x1b[?62;4;22c", true, true},    {"\x1b[?1;2;4c", true, true},  {"\x1b[?4c", true, true},
      {"\x1b[?64;1;2;6;9;15;22c", true, false}, {"\x1b[?14;44;24c", true, false}, {"\x1b[?6c", true, false},
      {"\x1b[62;4c", false, false},      {"\x1b[?62;4", false, false},  {"\x1b[?6x;4c", false, false},
  };
  for (const auto& c : cases) {
    // Starts as true so that a valid reply without parameter 4 passes only if ParseDa1 clears it.
    bool sixel = true;
    EXPECT_EQ(ParseDa1(c.reply, sixel), c.valid) << c.reply + 1;
    if (c.valid) {
      EXPECT_EQ(sixel, c.sixel) << c.reply + 1;
    }
  }
}

// Each row is one buffer as it might be read. Kitty's OK wins over a DA1 that also offers sixel,
// and it counts only for the probe's own image number, 31.
TEST(TerminalProbe, TakesEveryAnswerOutAndLeavesTypedKeys) {
  const struct {
    const char* what;
    std::string input;
    PixelProtocol protocol;
    bool done;
    // What must remain in the buffer: typed keys in their order, or the start of an answer that
    // later bytes may still complete.
    std::string left;
    // Sizes of 0 and a cursor style of -1 mean that the terminal did not tell them or refused.
    int sixel_w, sixel_h, cursor;
    // Just the entries whose answer is rgb: with three parts of one to four hex digits. So
    // rgb:f/F0/ff0 is kept as it was written, while five digits, two parts or trailing text drop
    // the entry, though the answer still leaves the buffer.
    std::map<int, std::string> palette;
    // True only when the second kitty question, number 32, was answered with OK as well.
    bool kitty_frames = false;
  } cases[] = {
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", PixelProtocol::kKitty, true, "", 0, 0, -1, {}},
      {"kitty that edits frames", "\x1b_Gi=31;OK\x1b\\\x1b_Gi=32,r=1;OK\x1b\\\x1b[?62;c", PixelProtocol::kKitty, true, "",
       0, 0, -1, {}, true},
      {"keys around a sixel DA1", "a\x1b[?62;4;22cb", PixelProtocol::kSixel, true, "ab", 0, 0, -1, {}},
      {"no pixels", "\x1b[?1;2c", PixelProtocol::kNone, true, "", 0, 0, -1, {}},
      {"kitty refused", "\x1b_Gi=31;ENOENT:bad\x1b\\\x1b[?1;2c", PixelProtocol::kNone, true, "", 0, 0, -1, {}},
      {"another image's OK", "\x1b_Gi=7;OK\x1b\\\x1b[?1;2c", PixelProtocol::kNone, true, "", 0, 0, -1, {}},
      {"cut short", "\x1b[?62;4", PixelProtocol::kNone, false, "\x1b[?62;4", 0, 0, -1, {}},
      {"an xterm: geometry, cursor, colours in either ending",
       "\x1b[?2;0;1000;1000S\x1bP1$r2 q\x1b\\\x1b]4;1;rgb:0000/0000/cdcd\x1b\\\x1b]4;6;rgb:cdcd/cdcd/0000\a"
       "\x1b[?63;1;2;4;6;9;15;22c",
       PixelProtocol::kSixel, true, "", 1000, 1000, 2, {{1, "rgb:0000/0000/cdcd"}, {6, "rgb:cdcd/cdcd/0000"}}},
      {"geometry refused, cursor style unknown", "\x1b[?2;3;0S\x1bP0$r\x1b\\\x1b[?62c", PixelProtocol::kNone, true, "",
       0, 0, -1, {}},
      {"a colour with a control character is not kept", "\x1b]4;3;rgb:1\x1b[2/3\x1b\\\x1b[?62c", PixelProtocol::kNone,
       true, "", 0, 0, -1, {}},
      {"a palette answer still coming", "\x1b]4;3;rgb:12", PixelProtocol::kNone, false, "\x1b]4;3;rgb:12", 0, 0, -1, {}},
      // Only a colour's own grammar is ever written back: no C1 control in
      // UTF-8, no other text, nothing long.
      {"colours outside the grammar are not kept",
       "\x1b]4;1;rgb:\xc2\x9b" "2;2H/00/00\x1b\\\x1b]4;2;rgb:00/00\x1b\\\x1b]4;4;rgb:00000/0/0\x1b\\"
       "\x1b]4;5;rgb:0/0/0;echo\x1b\\\x1b]4;6;cmy:0/0/0\x1b\\\x1b]4;7;rgb:f/F0/ff0\x1b\\\x1b[?62c",
       PixelProtocol::kNone, true, "", 0, 0, -1, {{7, "rgb:f/F0/ff0"}}},
      // urxvt ends its palette answers with a bare Esc.
      {"answers ended by the next one's Esc", "\x1b]4;1;rgb:1212/3434/5656\x1b\x1b]4;2;rgb:1/2/3\x1b\x1b[?1;2c",
       PixelProtocol::kNone, true, "", 0, 0, -1, {{1, "rgb:1212/3434/5656"}, {2, "rgb:1/2/3"}}},
      {"keys typed among the answers stay, whole", "\x1b[A\x1b[?62c\x1b[1;5F", PixelProtocol::kNone, true,
       "\x1b[A\x1b[1;5F", 0, 0, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalReplies r;
    std::string in = c.input;
    TakeProbeReplies(in, r);
    EXPECT_EQ(r.Protocol(), c.protocol);
    // The DA1 answer alone sets this. The row "cut short" lacks its final c, so the wait has to go
    // on.
    EXPECT_EQ(r.done, c.done);
    EXPECT_EQ(in, c.left);
    EXPECT_EQ(r.sixel_width, c.sixel_w);
    EXPECT_EQ(r.sixel_height, c.sixel_h);
    EXPECT_EQ(r.cursor_style, c.cursor);
    EXPECT_EQ(r.palette, c.palette);
    EXPECT_EQ(r.kitty_frames, c.kitty_frames);
  }
}

// Terminals answer in the order they are asked and nearly all know DA1, so its reply shows that no
// earlier answer is still to come. Put anywhere but last, it would end the wait too soon.
TEST(TerminalProbe, AsksEverythingWithDa1Last) {
  const std::string q = ProbeQuery({1, 6}, ProbeScope::kEverything);
  EXPECT_EQ(q.rfind("\x1b_G", 0), 0u);
  EXPECT_NE(q.find("\x1b[?2;1;0S"), std::string::npos);
  EXPECT_NE(q.find("\x1bP$q q\x1b\\"), std::string::npos);
  EXPECT_NE(q.find("\x1b]4;1;?\x1b\\\x1b]4;6;?\x1b\\"), std::string::npos);
  EXPECT_NE(q.find("\x1b[14t\x1b[16t"), std::string::npos);
  EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
  // Where a string could be misread, only what cannot be.
  const std::string palette = ProbeQuery({1, 6}, ProbeScope::kPalette);
  EXPECT_EQ(palette.find("\x1b_"), std::string::npos);
  EXPECT_EQ(palette.find("\x1bP"), std::string::npos);
  EXPECT_NE(palette.find("\x1b]4;1;?\x1b\\\x1b]4;6;?\x1b\\"), std::string::npos);
  const std::string safe = ProbeQuery({1, 6}, ProbeScope::kControlsOnly);
  // APC, DCS and OSC strings are all left out in this scope. The message skips the Esc so that it
  // can be printed.
  for (const char* intro : {"\x1b_", "\x1bP", "\x1b]"}) EXPECT_EQ(safe.find(intro), std::string::npos) << intro + 1;
  EXPECT_EQ(safe.substr(safe.size() - 3), "\x1b[c");
  // The search starts at 1 and looks for the characters that follow Esc in an APC, DCS or OSC
  // introducer.
  EXPECT_EQ(IdentityQuery().find_first_of("_P]", 1), std::string::npos) << "the first round is control sequences only";
}

TEST(TerminalProbe, ReadsTheFirstRoundAndTheSizesAndModes) {
  TerminalReplies r;
  // tmux 3.3a: DA2, XTVERSION, a key, the cursor position; then the second
  // round's pixel sizes and meta mode.
  std::string in = "\x1b[>84;0;0c\x1bP>|tmux 3.3a\x1b\\x\x1b[12;1R";
  // The x typed between the version and the cursor position must survive, and the 12;1R report
  // ends the first round.
  TakeProbeReplies(in, r);
  EXPECT_TRUE(r.identified);
  EXPECT_EQ(r.da2_type, 84);
  EXPECT_EQ(r.version, "tmux 3.3a");
  EXPECT_EQ(in, "x");
  in = "\x1b[4;1200;1920t\x1b[6;15;8t\x1b[?1036;2$y\x1b[1;2R\x1b[?62c";
  TakeProbeReplies(in, r);
  // Both size reports give the height before the width: 4;1200;1920 is 1920 wide and 1200 high,
  // 6;15;8 a cell of 8x15.
  EXPECT_EQ(r.window_width, 1920);
  EXPECT_EQ(r.window_height, 1200);
  EXPECT_EQ(r.cell_width, 8);
  EXPECT_EQ(r.cell_height, 15);
  // In a mode report 2 means reset and 1 means set. Mode 1036 is therefore switched on at the
  // start and off again at the end only if it was found off.
  EXPECT_EQ(r.meta_escape, 2);
  EXPECT_EQ(in, "\x1b[1;2R") << "once the first round is over, Shift+F3 is a key";
  EXPECT_EQ(ModesEnter(r), "\x1b[?1036h");
  EXPECT_EQ(ModesLeave(r), "\x1b[?1036l");
  r.meta_escape = 1;  // already on: left as it is
  EXPECT_EQ(ModesEnter(r) + ModesLeave(r), "");
}

// An answer with no end in sight must not pile up in the buffer or hold back the keys. Its 5000
// digits go at once, and r remembers between calls that the rest is to be dropped too.
TEST(TerminalProbe, DropsAnOverlongAnswerAsItComes) {
  TerminalReplies r;
  std::string in = "k\x1b]4;1;rgb:" + std::string(5000, '0');
  TakeProbeReplies(in, r);
  EXPECT_EQ(in, "k");
  // The terminator is split between the two reads, Esc in the first and the backslash in the
  // second. Only after both does the x count as a key again.
  for (const std::string& more : {std::string(3000, '0') + "\x1b", std::string("\\x\x1b[?62c")}) {
    in += more;
    TakeProbeReplies(in, r);
  }
  EXPECT_EQ(in, "kx");
  EXPECT_TRUE(r.done);
  EXPECT_TRUE(r.palette.empty());
}

// A DA2 answer outweighs TERM, which may be inherited or set by hand: TERM=screen with type 41 is
// no multiplexer, with type 83 it is screen. Under tmux the version decides, from its answer or
// its environment. 3.4 may be asked everything, 3.3a or an unknown version only the palette, and
// 10.0 must compare as a number, above 3.4.
TEST(TerminalProbe, AsksInStringFormOnlyWhatNoMultiplexerMisreads) {
  const struct {
    const char* what;
    TerminalEnv env;
    // -1 where the terminal gave no DA2 answer.
    int da2;
    std::string version;
    Multiplexer mux;
    bool everything;  // else, under tmux, the palette; under screen, nothing
  } cases[] = {
      {"xterm", {"xterm-256color", "", "", "", ""}, 41, "XTerm(379)", Multiplexer::kNone, true},
      {"st, which answers nothing but DA1", {"st-256color", "", "", "", ""}, -1, "", Multiplexer::kNone, true},
      {"tmux 3.3a", {"tmux-256color", "/tmp/tmux-0/default,1,0", "", "tmux", "3.3a"}, 84, "tmux 3.3a",
       Multiplexer::kTmux, false},
      {"tmux 3.4 by its answer", {"screen", "/tmp/t,1,0", "", "", ""}, 84, "tmux 3.4", Multiplexer::kTmux, true},
      {"tmux 3.4 by its environment", {"screen", "/tmp/t,1,0", "", "tmux", "3.4"}, -1, "", Multiplexer::kTmux, true},
      {"tmux of unknown version", {"screen", "/tmp/t,1,0", "", "", ""}, -1, "", Multiplexer::kTmux, false},
      {"tmux across ssh: its answers alone", {"screen-256color", "", "", "", ""}, 84, "", Multiplexer::kTmux, false},
      {"GNU screen", {"screen.xterm-256color", "", "123.pts-0.host", "", ""}, 83, "", Multiplexer::kScreen, false},
      {"GNU screen across ssh", {"screen", "", "", "", ""}, 83, "", Multiplexer::kScreen, false},
      {"TERM=screen, nothing answered", {"screen", "", "", "", ""}, -1, "", Multiplexer::kScreen, false},
      {"TERM=screen in an xterm that answers", {"screen", "", "", "", ""}, 41, "", Multiplexer::kNone, true},
      {"tmux 10.0", {"tmux", "/t,1,0", "", "tmux", "10.0"}, 84, "", Multiplexer::kTmux, true},
  };
  for (const auto& c : cases) {
    TerminalReplies r;
    r.da2_type = c.da2;
    r.version = c.version;
    EXPECT_EQ(FindMultiplexer(c.env, r), c.mux) << c.what;
    const ProbeScope want = c.everything ? ProbeScope::kEverything
                            : c.mux == Multiplexer::kTmux ? ProbeScope::kPalette
                                                          : ProbeScope::kControlsOnly;
    EXPECT_EQ(ScopeOfQuestions(c.env, r), want) << c.what;
  }
}

// An entry without a stored answer is reset by its own number, as in 104;130. A bare 104 would
// reset the whole palette, with entries the program never changed.
TEST(TerminalProbe, GivesBackWhatWasAnsweredElseTheDefault) {
  TerminalReplies r;
  r.palette[6] = "rgb:cdcd/cdcd/0000";
  EXPECT_EQ(PaletteRestore(6, r), "\x1b]4;6;rgb:cdcd/cdcd/0000\x1b\\");
  EXPECT_EQ(PaletteRestore(130, r), "\x1b]104;130\x1b\\");
  EXPECT_EQ(PaletteSet(130, 0xAA, 0x55, 0), "\x1b]4;130;rgb:aa/55/00\x1b\\");
  EXPECT_EQ(CursorStyleRestore(2), "\x1b[2 q");
}

}  // namespace
}  // namespace pc89

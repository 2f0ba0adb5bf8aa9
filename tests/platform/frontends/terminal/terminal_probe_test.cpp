/*
 * Checks how a terminal is asked what it can do and how its answers are read. ProbeQuery joins the
 * questions into one string; TakeProbeReplies moves the answers from the input into
 * TerminalReplies and leaves typed keys behind; PaletteRestore later turns a stored colour back
 * into an escape. DA1 is asked last, so its answer sets done and whatever is still unanswered then
 * counts as not supported.
 */
#include "platform/frontends/terminal/terminal_probe.h"

#include <gtest/gtest.h>

namespace pc89 {
namespace {

// Parameter 4 stands for sixel and has to match as a whole number: 14, 44 and 24 contain the digit
// but do not count.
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
    // Starting from true shows that the parser clears the flag itself when there is no 4.
    bool sixel = true;
    // The + 1 skips the escape character, so that a failure message does not act on the terminal
    // it is printed to.
    EXPECT_EQ(ParseDa1(c.reply, sixel), c.valid) << c.reply + 1;
    if (c.valid) {
      EXPECT_EQ(sixel, c.sixel) << c.reply + 1;
    }
  }
}

// Kitty wins when both protocols are offered, but only an OK for image 31 counts. An unfinished
// answer stays in the input for later bytes to complete. A colour holding a control character is
// refused, since PaletteRestore would write it back inside an escape.
TEST(TerminalProbe, TakesEveryAnswerOutAndLeavesTypedKeys) {
  const struct {
    const char* what;
    std::string input;
    PixelProtocol protocol;
    bool done;
    std::string left;
    int sixel_w, sixel_h, cursor;
    std::map<int, std::string> palette;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalReplies r;
    // TakeProbeReplies edits its string in place, so it gets a copy; what remains is compared with
    // the keys expected.
    std::string in = c.input;
    TakeProbeReplies(in, r);
    EXPECT_EQ(r.Protocol(), c.protocol);
    EXPECT_EQ(r.done, c.done);
    EXPECT_EQ(in, c.left);
    EXPECT_EQ(r.sixel_width, c.sixel_w);
    EXPECT_EQ(r.sixel_height, c.sixel_h);
    EXPECT_EQ(r.cursor_style, c.cursor);
    EXPECT_EQ(r.palette, c.palette);
    EXPECT_EQ(r.kitty_frames, c.kitty_frames);
  }
}

TEST(TerminalProbe, AsksEverythingWithDa1Last) {
  const std::string q = ProbeQuery({1, 6});
  EXPECT_EQ(q.rfind("\x1b_G", 0), 0u);
  EXPECT_NE(q.find("\x1b[?2;1;0S"), std::string::npos);
  EXPECT_NE(q.find("\x1bP$q q\x1b\\"), std::string::npos);
  EXPECT_NE(q.find("\x1b]4;1;?\x1b\\\x1b]4;6;?\x1b\\"), std::string::npos);
  EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
}

// A stored colour goes back exactly as it was answered, with four digits a channel; entry 130 has
// no answer here, so only that entry is reset.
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

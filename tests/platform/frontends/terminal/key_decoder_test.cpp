/*
 * Feeds byte strings with made-up arrival times to a decoder and compares the keys, breaks and
 * size reports that come out with expected lists. Time is passed in with each call, so no test
 * sleeps or depends on a real clock. Feed appends whatever the bytes settle, and Expire then
 * settles what was still held back, so it has to come after the last Feed. Sequences learnt
 * through DefineCapability must be defined before the bytes that use them are fed.
 */
#include "platform/frontends/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc89 {
namespace {

// Scales milliseconds to the decoder's time unit: a chunk at 200 ms is fed at 200'000.
constexpr int64_t kMs = 1000;

// Bytes as they arrive: each chunk at its own time (milliseconds).
struct Chunk {
  std::string bytes;
  int64_t at_ms = 0;
};

// The closing Expire, a second in by default, brings out an Esc still waiting for more bytes; the
// chunk times must stay below it and must not go backwards.
std::vector<TermInput> Decode(const std::vector<Chunk>& chunks, int64_t settle_ms = 1000) {
  KeyDecoder d;
  std::vector<TermInput> out;
  for (const Chunk& c : chunks) d.Feed(c.bytes, c.at_ms * kMs, out);
  d.Expire(settle_ms * kMs, out);
  return out;
}

// Keys with no character of their own, such as arrows and function keys, have ch 0 and are told
// apart by scan alone: up is K(0, 72).
TermInput K(uint8_t ch, uint8_t scan) { return {TermInput::kKey, {ch, scan}}; }
const TermInput kBreakIn{TermInput::kBreak, {}};

struct Case {
  const char* name;
  std::vector<Chunk> chunks;
  std::vector<TermInput> want;
};

TEST(KeyDecoder, TurnsTerminalBytesIntoBiosKeys) {
  // The gaps between chunks matter: "[21~" 3 ms after an Esc still joins it as F10, while an 'a'
  // 200 ms after one leaves two separate keys. The size answers give height before width, so
  // "4;1200;1920t" is expected as 1920, 1200. "\x1b" "1" is two literals because a hex escape
  // would take the 1 as a further digit.
  const Case cases[] = {
      {"letters and digits", {{"aZ7"}}, {K('a', 30), K('Z', 44), K('7', 8)}},
      {"Enter, Tab, Backspace", {{"\r\t\x7f\b"}}, {K(13, 28), K(9, 15), K(8, 14), K(8, 14)}},
      {"lone Esc after the time-out", {{"\x1b"}}, {K(27, 1)}},
      {"Ctrl-C is Ctrl-Break", {{"\x03"}}, {kBreakIn}},
      {"Ctrl-Z is a key", {{"\x1a"}}, {K(26, 44)}},
      {"arrows, normal and application", {{"\x1b[A\x1b[B\x1bOC\x1bOD"}}, {K(0, 72), K(0, 80), K(0, 77), K(0, 75)}},
      {"Home End Ins Del PgUp PgDn",
       {{"\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~"}},
       {K(0, 71), K(0, 79), K(0, 82), K(0, 83), K(0, 73), K(0, 81), K(0, 71), K(0, 79)}},
      {"F1-F4 as SS3", {{"\x1bOP\x1bOQ\x1bOR\x1bOS"}}, {K(0, 59), K(0, 60), K(0, 61), K(0, 62)}},
      {"F5-F12",
       {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"}},
       {K(0, 63), K(0, 64), K(0, 65), K(0, 66), K(0, 67), K(0, 68), K(0, 133), K(0, 134)}},
      {"the Linux console's F1", {{"\x1b[[A"}}, {K(0, 59)}},
      {"Ctrl-End, xterm and rxvt", {{"\x1b[1;5F\x1b[8^"}}, {K(0, 117), K(0, 117)}},
      {"Ctrl and Alt with cursor keys", {{"\x1b[1;5D\x1b[1;3A\x1b[5;5~"}}, {K(0, 115), K(0, 152), K(0, 132)}},
      {"Shift-F1 and Shift-Tab", {{"\x1b[1;2P\x1b[Z"}}, {K(0, 84), K(0, 15)}},
      {"Alt+letter and Alt+digit", {{"\x1bx"}, {"\x1b" "1", 100}}, {K(0, 45), K(0, 120)}},
      {"UTF-8 typed as CP437", {{"\xc3\xb1\xc2\xbf"}}, {K(0xA4, 0), K(0xA8, 0)}},
      {"a sequence split across reads", {{"\x1b["}, {"2", 1}, {"0~", 2}}, {K(0, 67)}},
      {"an Esc split from its sequence", {{"\x1b"}, {"[21~", 3}}, {K(0, 68)}},
      {"Esc, then a key long after", {{"\x1b"}, {"a", 200}}, {K(27, 1), K('a', 30)}},
      // rxvt sends Alt with a key of a sequence as Esc and the sequence.
      {"Esc and a whole sequence is Alt with its key", {{"\x1b\x1b[14~\x1b\x1bOA\x1b\x1b[3~"}},
       {K(0, 107), K(0, 152), K(0, 163)}},
      {"Esc, Esc, and a key long after", {{"\x1b\x1b"}, {"x", 100}}, {K(27, 1), K(27, 1), K('x', 45)}},
      {"rxvt's Shift+F3 to F10, and Ctrl over Shift", {{"\x1b[25~\x1b[34~\x1b[26^"}}, {K(0, 86), K(0, 93), K(0, 97)}},
      {"the pixel sizes the terminal answers",
       {{"\x1b[4;1200;1920t\x1b[6;16;8t\x1b[4;0;5t\x1b[5;1;1t"}},
       {{TermInput::kWindowPixels, {}, 1920, 1200}, {TermInput::kCellPixels, {}, 8, 16}}},
      {"unknown CSI dropped whole", {{"a\x1b[99~\x1b[1;2;3;4Xb"}}, {K('a', 30), K('b', 48)}},
      {"huge CSI numbers dropped", {{"\x1b[6666666613~\x1b[1;99999999999Ac"}}, {K('c', 46)}},
      {"terminal replies dropped", {{"\x1b[?62;4c\x1b[12;40R"}, {"\x1b_Gi=31;OK\x1b\\q", 1}}, {K('q', 16)}},
      {"OSC string dropped", {{"\x1b]11;rgb:0000/0000/0000\x07z"}}, {K('z', 44)}},
      {"an answer ended by a bare Esc, as urxvt's", {{"\x1b]4;1;rgb:1/2/3\x1b\x1b[A"}}, {K(0, 72)}},
      {"a sequence never completed is dropped", {{"\x1b[2"}}, {}},
      {"keypad Enter and digits", {{"\x1bOM\x1bOq"}}, {K(13, 28), K('1', 2)}},
      {"invalid UTF-8 dropped", {{"\xff\xc3(x"}}, {K('(', 10), K('x', 45)}},
      {"overlong and surrogate UTF-8 dropped", {{"\xe0\x81\x81\xc0\xaf\xed\xa0\x80x"}}, {K('x', 45)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.chunks), c.want) << c.name;
}

TEST(KeyDecoder, WaitsForTheRestOfASequenceOnlyUntilTheTimeOut) {
  KeyDecoder d(25 * kMs);
  std::vector<TermInput> out;
  d.Feed("\x1b", 0, out);
  EXPECT_TRUE(out.empty());
  // The wait counts from the time the Esc was fed: 0 + 25 ms.
  EXPECT_EQ(d.deadline(), 25 * kMs);
  d.Expire(24 * kMs, out);
  EXPECT_TRUE(out.empty());
  // The limit is inclusive: held at 24 ms, given out at exactly 25.
  d.Expire(25 * kMs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], K(27, 1));
  // With nothing held back, there is no time-out left to wait for.
  EXPECT_EQ(d.deadline(), KeyDecoder::kNever);
}

// What terminfo says a terminal sends, beside the built-in reading: st's
// Ins, Del and Ctrl-End with the keypad off, a description's own Ctrl+F1;
// but a description that numbers its function keys past 12 otherwise than
// xterm (rxvt's kf13 is Shift+F3) never re-maps what the built-in reading knows.
TEST(KeyDecoder, ReadsTheKeysOfTheTerminalDescription) {
  const struct {
    // sequence is what the description defines and typed what arrives; they differ only in the Alt
    // row, where the extra Esc turns Ins from scan 82 into 162.
    const char *cap, *sequence, *typed;
    std::vector<TermInput> want;
  } cases[] = {
      {"kich1", "\x1b[4h", "\x1b[4h", {K(0, 82)}},
      {"kdch1", "\x1b[P", "\x1b[P", {K(0, 83)}},
      {"kEND5", "\x1b[J", "\x1b[J", {K(0, 117)}},
      {"kLFT5", "\x1b[1;5D", "\x1b[1;5D", {K(0, 115)}},
      {"kf25", "\x1b[99z", "\x1b[99z", {K(0, 94)}},
      {"kf13", "\x1b[25~", "\x1b[25~", {K(0, 86)}},
      {"kf12", "\x1b[99y", "\x1b[99y", {K(0, 134)}},
      {"kDC", "\x1b[99x", "\x1b[99x", {K(0, 83)}},          // Shift+Del: the PC's Del
      {"kich1", "\x1b[4h", "\x1b\x1b[4h", {K(0, 162)}},     // with Alt, by an Esc before it
      {"kf1", "\x1bOP", "\x1bOP", {K(0, 59)}},
      {"kbs", "\x1b[4h", "\x1b[4h", {}},                     // a capability not of ours: nothing
  };
  for (const auto& c : cases) {
    // A fresh decoder for each row, so that one row's definition can't answer for another's:
    // "\x1b[4h" is Ins under kich1 but must give nothing under kbs.
    KeyDecoder d;
    d.DefineCapability(c.cap, c.sequence);
    std::vector<TermInput> out;
    d.Feed(c.typed, 0, out);
    d.Expire(1'000'000, out);
    EXPECT_EQ(out, c.want) << c.cap;
  }
  // Every name asked of terminfo is one it reads.
  for (const std::string& name : KeyDecoder::CapabilityNames()) {
    KeyDecoder d;
    d.DefineCapability(name, "\x1b[99q");
    std::vector<TermInput> out;
    d.Feed("\x1b[99q", 0, out);
    // No Expire comes first, so the sequence has to yield its one input as soon as its last byte
    // is in; kcbt is the exception and yields none.
    EXPECT_EQ(out.size(), name == "kcbt" ? 0u : 1u) << name;
  }
}

}  // namespace
}  // namespace pc89

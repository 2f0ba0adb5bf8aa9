#include "memtools/memory_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/machine/machine.h"
#include "tests/memtools/screen_check.h"

namespace {

using memtools_test::Blank;
using memtools_test::ClearedCyanOnBlack;
using memtools_test::HeadlessResult;
using memtools_test::Shows;
using memtools_test::Snapshot;
using memtools_test::ToolRun;
using pc89::testing::RunHeadless;

ToolRun RunViewer(const std::string& keys) { return ToolRun(RunHeadless(memory_viewer::Main, keys)); }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A dump row's hex pairs (columns 1-57) for the given bytes.
std::string HexRow(const std::string& pairs) { return pairs + std::string(57 - pairs.size(), ' '); }

TEST(MemoryViewer, DumpsTheScreenItselfAsRowsOfHexAndCharacters) {
  const auto r = RunViewer("B800<Enter>0<Enter>");
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_TRUE(Shows(r, 1, 2, "* Escribir la dirección de memoria a la que se quiere acceder: ", 0x03));
  EXPECT_TRUE(Shows(r, 1, 4, "* Segmento (Hex): B800 ", 0x03));
  EXPECT_TRUE(Shows(r, 39, 4, "* Desplazamiento: 0 "));
  // Screen row 1 was blank when read: blanks and the cyan attribute.
  for (int row = 7; row <= 16; ++row) {
    EXPECT_TRUE(Shows(r, 1, row, HexRow(Repeat("20 03 ", 8)) + "│" + Repeat(" .", 8) + "│ ", 0x03)) << row;
  }
  // Then the heading of row 2, with "ó" (A2) shown as ".".
  EXPECT_TRUE(Shows(r, 1, 17, HexRow("2A 03 20 03 45 03 73 03 63 03 72 03 69 03 62 03 ") + "│*. .E.s.c.r.i.b.│"));
  EXPECT_TRUE(Shows(r, 1, 19, HexRow("72 03 65 03 63 03 63 03 69 03 A2 03 6E 03 20 03 ") + "│r.e.c.c.i...n. .│"));
  EXPECT_TRUE(Shows(r, 1, 22, HexRow("71 03 75 03 65 03 20 03 73 03 65 03 20 03 71 03 ") + "│q.u.e. .s.e. .q.│"));
  EXPECT_TRUE(Blank(r, 1, 23, 80));
  EXPECT_TRUE(Blank(r, 1, 24, 80));
  EXPECT_TRUE(Shows(r, 1, 25, "* Para terminar--> ESC.  * Ver texto--> T. ", 0x03));
}

TEST(MemoryViewer, TheCharacterColumnShowsTheBlankToTheBraceAndDotsOtherwise) {
  // The segment line is echoed in full, so its characters are on the screen:
  // B800:0200 is row 4, column 17 (":" of the prompt).
  const auto r = RunViewer("B800 }~ó<Enter>0200<Enter>");
  EXPECT_TRUE(Shows(r, 1, 7, HexRow("3A 03 20 03 42 03 38 03 30 03 30 03 20 03 7D 03 ") + "│:. .B.8.0.0. .}.│"));
  EXPECT_TRUE(Shows(r, 1, 8, HexRow("7E 03 A2 03 20 03 20 03 20 03 20 03 20 03 20 03 ") + "│.... . . . . . .│"));
}

TEST(MemoryViewer, AByteShowsOneValueInBothColumnsEvenWhereTheDumpIsWriting) {
  // B800:03C0 is screen row 7, where the first dump row goes: read before
  // the row is written, its bytes are the blank row in both columns.
  const auto r = RunViewer("B800<Enter>03C0<Enter>");
  EXPECT_TRUE(Shows(r, 1, 7, HexRow(Repeat("20 03 ", 8)) + "│" + Repeat(" .", 8) + "│"));
}

TEST(MemoryViewer, TheOffsetWrapsWithinTheSegment) {
  // 0000:FFF8: eight bytes of RAM, then 0000:0000, the interrupt vectors.
  pc89::Machine fresh;
  std::string vectors;
  char pair[4];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(pair, sizeof pair, "%02X ", fresh.memory.Read(i));
    vectors += pair;
  }
  ASSERT_NE(vectors, Repeat("00 ", 8));
  const auto r = RunViewer("0<Enter>FFF8<Enter>");
  EXPECT_TRUE(Shows(r, 1, 7, Repeat("00 ", 8) + vectors));
}

TEST(MemoryViewer, LongEntriesKeepFourCharactersAndNonHexIsZero) {
  const struct {
    const char* segment;
    const char* offset;
    const char* absolute;
    const char* segmented;
  } cases[] = {
      {"12345", "0", "00012340H.", "1234:0000H."},     {"XYZ", "0", "00000000H.", "0000:0000H."},
      {"b800", "123456", "000B9234H.", "B800:1234H."}, {"FFFF", "FFFF", "0010FFEFH.", "FFFF:FFFFH."},
      {"", "", "00000000H.", "0000:0000H."},
  };
  for (const auto& c : cases) {
    const auto r = RunViewer(std::string(c.segment) + "<Enter>" + c.offset + "<Enter>T");
    SCOPED_TRACE(c.segment);
    EXPECT_TRUE(Shows(r, 15, 6, c.absolute));
    EXPECT_TRUE(Shows(r, 69, 6, c.segmented));
  }
}

TEST(MemoryViewer, TheTextViewHeadersOnPagesZeroAndOne) {
  const auto r = RunViewer("0040<Enter>0<Enter>T<snap page0> <snap page1>");
  const auto p0 = Snapshot(r, "page0");
  EXPECT_TRUE(Shows(p0, 1, 25, "* Para salir--> ^End.", 0x03));
  EXPECT_TRUE(Blank(p0, 22, 25, 59));
  EXPECT_TRUE(Shows(p0, 2, 6, "D. Absoluta: ", 0x70));
  EXPECT_TRUE(Shows(p0, 15, 6, "00000400H.", 0x71));
  EXPECT_TRUE(Shows(p0, 54, 6, "D. Segmentada: ", 0x70));
  EXPECT_TRUE(Shows(p0, 69, 6, "0040:0000H.", 0x71));
  EXPECT_EQ(p0.Attr(1, 6) >> 4, 7);  // a light grey bar
  EXPECT_EQ(p0.Attr(80, 6) >> 4, 7);
  for (int row = 7; row <= 23; ++row) EXPECT_EQ(p0.Attr(80, row), 0x17) << row;  // the blue text area
  EXPECT_TRUE(Blank(p0, 1, 7, 80));                                              // the text starts on row 4 of it
  EXPECT_TRUE(Blank(p0, 1, 9, 80));
  EXPECT_FALSE(Blank(p0, 1, 10, 80));

  const auto p1 = Snapshot(r, "page1");
  EXPECT_TRUE(Shows(p1, 15, 6, "00000600H.", 0x71));
  EXPECT_TRUE(Shows(p1, 69, 6, "0040:0200H.", 0x71));
}

TEST(MemoryViewer, PagingGoesOnPastFFFFAndComesBackAfter128Pages) {
  const struct {
    const char* offset;
    int keys;
    const char* absolute;
    const char* segmented;
  } cases[] = {
      {"0", 127, "00010200H.", "0040:FE00H."},  // offset FE00, absolute above 64 KB of the segment
      {"0", 128, "00000400H.", "0040:0000H."},
      {"FF00", 1, "00000500H.", "0040:0100H."},
      {"FFFF", 1, "000005FFH.", "0040:01FFH."},
  };
  for (const auto& c : cases) {
    const auto r = RunViewer(std::string("0040<Enter>") + c.offset + "<Enter>T" + std::string(c.keys, ' '));
    SCOPED_TRACE(c.keys);
    EXPECT_TRUE(Shows(r, 15, 6, c.absolute));
    EXPECT_TRUE(Shows(r, 69, 6, c.segmented));
  }
}

TEST(MemoryViewer, KeysOfTheTextView) {
  const struct {
    const char* keys;
    const char* what;  // "page N", "entry" or "quit"
  } cases[] = {
      {"u", "entry"},        {"U", "page 1"},         {" ", "page 1"},    {"q", "page 1"}, {"xy", "page 2"},
      {"<Esc>", "quit"},     {"<Ctrl-End>", "entry"}, {"<F1>", "page 2"},  // an extended key counts twice
      {"<Enter>", "page 1"},
  };
  for (const auto& c : cases) {
    const auto r = RunViewer(std::string("0040<Enter>0<Enter>T") + c.keys);
    SCOPED_TRACE(c.keys);
    const std::string what = c.what;
    if (what == "entry") {
      EXPECT_TRUE(Shows(r, 1, 4, "* Segmento (Hex): "));
      EXPECT_TRUE(Blank(r, 19, 4, 20));
      EXPECT_TRUE(Blank(r, 1, 6, 80));
      EXPECT_EQ(r.Attr(1, 6), 0x03);
    } else if (what == "quit") {
      EXPECT_TRUE(Shows(r, 27, 12, "* ¿Quiere terminar? (s/n). ", 0x03));
      EXPECT_EQ(r.Attr(1, 6), 0x03);  // the view was left first
    } else {
      const char* headers[] = {"0040:0000H.", "0040:0200H.", "0040:0400H."};
      EXPECT_TRUE(Shows(r, 69, 6, headers[what.back() - '0']));
    }
  }
}

TEST(MemoryViewer, TheNextTextViewStartsAgainAtTheEnteredAddress) {
  const auto r = RunViewer("0040<Enter>0<Enter>T  u0040<Enter>10<Enter>T");
  EXPECT_TRUE(Shows(r, 69, 6, "0040:0010H."));
  EXPECT_TRUE(Shows(r, 15, 6, "00000410H."));
}

TEST(MemoryViewer, AByteSevenIsSkippedInTheTextViewAndSoundsNothing) {
  // The key "6" leaves its scan code, 07, in the BIOS keyboard buffer at
  // 0040:0029. Written to the console it would sound the bell.
  const auto r = RunViewer("0040 6<Enter>1E<Enter><snap dump>T");
  const auto dump = Snapshot(r, "dump");
  EXPECT_TRUE(Shows(dump, 31, 7, "36 07"));
  EXPECT_TRUE(Shows(r, 69, 6, "0040:001EH."));
  EXPECT_EQ(r.sound_log, "");
}

TEST(MemoryViewer, TheBiosDataAreaHoldsTheVideoModeAndTheCursor) {
  const auto r = RunViewer("0040<Enter>40<Enter>");
  EXPECT_TRUE(Shows(r, 28, 7, "03 50 "));  // 0449 mode 3, 044A 80 columns
  // 0450: the cursor's column and row (0-based) as the second row is read:
  // the start of screen row 8, where that row is about to be written.
  EXPECT_TRUE(Shows(r, 1, 8, "00 07 "));
}

TEST(MemoryViewer, TheTickCountMovesBetweenTwoDumps) {
  const auto r = RunViewer("0040<Enter>6C<Enter><snap first><wait 5>x0040<Enter>6C<Enter>");
  const auto first = Snapshot(r, "first");
  EXPECT_NE(first.Text(7, 1, 11), r.Text(7, 1, 11));
  EXPECT_TRUE(Shows(r, 1, 25, "* Para terminar--> ESC.  * Ver texto--> T. "));
}

TEST(MemoryViewer, TheQuitQuestion) {
  const auto r = RunViewer("0<Enter>0<Enter>q<snap ask>n<snap no>0<Enter>0<Enter>T<Esc><snap again>S");
  EXPECT_EQ(r.exit_code, 0);
  const auto ask = Snapshot(r, "ask");
  EXPECT_TRUE(Shows(ask, 27, 12, "* ¿Quiere terminar? (s/n). ", 0x03));
  EXPECT_TRUE(Blank(ask, 1, 7, 80));
  const auto no = Snapshot(r, "no");
  EXPECT_TRUE(Shows(no, 1, 4, "* Segmento (Hex): "));
  EXPECT_TRUE(Blank(no, 1, 7, 80));
  EXPECT_TRUE(Shows(Snapshot(r, "again"), 27, 12, "* ¿Quiere terminar? (s/n). "));
  EXPECT_TRUE(ClearedCyanOnBlack(r));
}

TEST(MemoryViewer, OtherKeysAfterTheDumpStartOver) {
  const auto r = RunViewer("0<Enter>0<Enter>x");
  EXPECT_TRUE(Shows(r, 1, 4, "* Segmento (Hex): "));
  EXPECT_TRUE(Blank(r, 19, 4, 62));
  EXPECT_TRUE(Blank(r, 1, 7, 80));
}

}  // namespace

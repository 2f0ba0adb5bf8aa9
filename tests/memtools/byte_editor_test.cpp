#include "memtools/byte_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/memtools/screen_check.h"

namespace {

using memtools_test::Blank;
using memtools_test::ClearedCyanOnBlack;
using memtools_test::HeadlessResult;
using memtools_test::Shows;
using memtools_test::Snapshot;
using memtools_test::ToolRun;
using pc89::testing::RunHeadless;

ToolRun RunEditor(const std::string& keys) { return ToolRun(RunHeadless(byte_editor::Main, keys)); }

// The screen cell of the bit editor's window position (x, y).
constexpr int WinX(int x) { return 58 + x; }
constexpr int WinY(int y) { return 8 + y; }

// Six bytes from the start of the heading's row: "*", 03, " ", 03, "E", 03.
const std::string kHeadingBytes = "B800<Enter>00A0<Enter>6<Enter>";

TEST(ByteEditor, AddressEntryAndDumpOfTheScreenItself) {
  const auto r = RunEditor(kHeadingBytes);
  EXPECT_EQ(r.exit_code, 124);  // waiting for the key after the dump
  EXPECT_TRUE(Shows(r, 1, 2, "* Escribir la dirección de memoria a la que se quiere acceder: ", 0x03));
  EXPECT_TRUE(Shows(r, 3, 4, "Segmento (Hex): ", 0x05));
  EXPECT_TRUE(Shows(r, 19, 4, "B800   ", 0x03));
  EXPECT_TRUE(Shows(r, 26, 4, "Desplazamiento: ", 0x05));
  EXPECT_TRUE(Shows(r, 42, 4, "00A0", 0x03));
  EXPECT_TRUE(Shows(r, 49, 4, "Dirección Absoluta: ", 0x05));
  EXPECT_TRUE(Shows(r, 69, 4, "000B80A0H", 0x03));
  EXPECT_TRUE(Shows(r, 3, 6, "Número de Bytes a mostrar: ", 0x05));
  EXPECT_TRUE(Shows(r, 30, 6, "6 ", 0x03));
  EXPECT_TRUE(Shows(r, 3, 25, "M", 0x07));
  EXPECT_TRUE(Shows(r, 4, 25, "odificar un Byte.", 0x03));
  EXPECT_TRUE(Shows(r, 23, 25, "ESC.", 0x07));
  EXPECT_TRUE(Shows(r, 65, 25, "ZMP: Julio-91.", 0x03));

  // The last byte at the top left, index 0 last; bits cyan, index grey,
  // value green, character brown.
  EXPECT_TRUE(Shows(r, 3, 8, "│0000│0011│", 0x03));
  EXPECT_TRUE(Shows(r, 14, 8, "05", 0x07));
  EXPECT_TRUE(Shows(r, 11, 9, "03", 0x02));
  EXPECT_TRUE(Shows(r, 4, 9, "♥", 0x06));
  EXPECT_TRUE(Shows(r, 17, 8, "│0100│0101│04"));
  EXPECT_TRUE(Shows(r, 18, 9, "E      45"));
  EXPECT_TRUE(Shows(r, 31, 8, "│0000│0011│03"));
  EXPECT_TRUE(Shows(r, 45, 8, "│0010│0000│02"));
  EXPECT_TRUE(Shows(r, 46, 9, " ", 0x06));
  EXPECT_TRUE(Shows(r, 53, 9, "20"));
  EXPECT_TRUE(Shows(r, 3, 10, "│0000│0011│01"));
  EXPECT_TRUE(Shows(r, 17, 10, "│0010│1010│00"));
  EXPECT_TRUE(Shows(r, 18, 11, "*      2A"));
  EXPECT_TRUE(Blank(r, 31, 10, 50));
  EXPECT_TRUE(Blank(r, 1, 12, 80));
}

TEST(ByteEditor, IndexesRunFromTheLastByteDownToZeroFourToARow) {
  const struct {
    const char* count;
    const char* top_left_index;
    int col0, row0;  // where index 00 stands
  } cases[] = {{"1", "00", 3, 8}, {"4", "03", 45, 8}, {"6", "05", 17, 10}, {"32", "31", 45, 22}};
  for (const auto& c : cases) {
    const auto r = RunEditor(std::string("B800<Enter>0<Enter>") + c.count + "<Enter>");
    EXPECT_TRUE(Shows(r, 69, 4, "000B8000H")) << c.count;
    EXPECT_TRUE(Shows(r, 14, 8, c.top_left_index)) << c.count;
    // B800:0000 is the top left cell, a blank when it is read.
    EXPECT_TRUE(Shows(r, c.col0, c.row0, "│0010│0000│00")) << c.count;
    EXPECT_TRUE(Shows(r, c.col0 + 8, c.row0 + 1, "20")) << c.count;
    EXPECT_TRUE(Blank(r, 1, c.row0 + 2, 80)) << c.count;
  }
}

TEST(ByteEditor, EntriesOutOfRangeAreClearedAndAskedAgainInPlace) {
  enum Field { kSegment, kOffset, kCount };
  const struct {
    Field field;
    const char* keys;
    bool accepted;
  } cases[] = {
      {kSegment, "B8000", false},
      {kSegment, "12345", false},
      {kSegment, "B800", true},
      {kSegment, "XYZ", true},
      {kSegment, "", true},
      {kOffset, "FFFF", false},
      {kOffset, "ffff", false},
      {kOffset, "000A0", false},
      {kOffset, "FFFE", true},
      {kOffset, "zz", true},
      {kCount, "FFFE<Enter>1", true},
      {kCount, "FFFE<Enter>2", false},
      {kCount, "FFF0<Enter>15", true},
      {kCount, "FFF0<Enter>16", false},
      {kCount, "0<Enter>0", false},
      {kCount, "0<Enter>32", true},
      {kCount, "0<Enter>33", false},
      {kCount, "0<Enter>-1", false},
      {kCount, "0<Enter>65537", true},
      {kCount, "0<Enter>32768", false},
      {kCount, "0<Enter>65535", false},
      {kCount, "0<Enter>abc", false},
      {kCount, "0<Enter>", false},
      {kCount, "0<Enter>$20", true},
      {kCount, "0<Enter> 7", true},
      {kCount, "0<Enter>7 ", false},
  };
  for (const auto& c : cases) {
    std::string keys = c.field == kSegment ? "" : "B800<Enter>";
    keys += c.keys;
    keys += "<Enter>";
    const auto r = RunEditor(keys);
    SCOPED_TRACE(keys);
    switch (c.field) {
      case kSegment:
        EXPECT_EQ(Shows(r, 26, 4, "Desplazamiento: "), c.accepted);
        if (!c.accepted) {
          EXPECT_TRUE(Blank(r, 19, 4, 62));
        }
        break;
      case kOffset:
        EXPECT_EQ(Shows(r, 49, 4, "Dirección Absoluta: "), c.accepted);
        if (!c.accepted) {
          EXPECT_TRUE(Blank(r, 42, 4, 39));
        }
        break;
      case kCount:
        EXPECT_EQ(Shows(r, 3, 8, "│"), c.accepted);
        if (!c.accepted) {
          EXPECT_TRUE(Blank(r, 30, 6, 51));
        }
        break;
    }
  }
}

TEST(ByteEditor, ARefusedEntryIsTypedAgainAtTheSamePlace) {
  const auto r = RunEditor("B8000<Enter>B800<Enter>FFFF<Enter>12<Enter>FFFF<Enter>2<Enter>");
  EXPECT_TRUE(Shows(r, 19, 4, "B800   "));
  EXPECT_TRUE(Shows(r, 42, 4, "12     "));
  EXPECT_TRUE(Shows(r, 69, 4, "000B8012H"));
  EXPECT_TRUE(Shows(r, 30, 6, "2 "));
  EXPECT_TRUE(Shows(r, 3, 8, "│0000│0011│01"));
}

TEST(ByteEditor, CountsTakeTheLowSixteenBitsAndSegmentsThatAreNotHexAreZero) {
  const auto r = RunEditor("XYZ<Enter>A0<Enter>65537<Enter>");
  EXPECT_TRUE(Shows(r, 69, 4, "000000A0H"));
  EXPECT_TRUE(Shows(r, 3, 8, "│"));  // one byte: index 00 only
  EXPECT_TRUE(Shows(r, 14, 8, "00"));
  EXPECT_TRUE(Blank(r, 17, 8, 40));
}

TEST(ByteEditor, TheKeyAfterTheDumpDecides) {
  const struct {
    const char* key;
    const char* what;
  } cases[] = {{"m", "editor"},   {"M", "editor"}, {"q", "quit"},       {"Q", "quit"},
               {"<Esc>", "quit"}, {"x", "entry"},  {"<Enter>", "entry"}};
  for (const auto& c : cases) {
    const auto r = RunEditor(kHeadingBytes + c.key);
    SCOPED_TRACE(c.key);
    const std::string what = c.what;
    EXPECT_EQ(Shows(r, WinX(2), WinY(2), "Byte a modificar: ", 0x43), what == "editor");
    EXPECT_EQ(Shows(r, 27, 12, "* ¿Quiere terminar? (s/n). "), what == "quit");
    if (what == "entry") {
      EXPECT_TRUE(Shows(r, 3, 4, "Segmento (Hex): "));
      EXPECT_TRUE(Blank(r, 19, 4, 62));
      EXPECT_TRUE(Blank(r, 1, 8, 80));
    }
    if (what == "editor") {
      EXPECT_TRUE(Shows(r, 3, 8, "│0000│0011│05"));  // beside the dump
    }
  }
}

TEST(ByteEditor, AnExtendedKeyAfterTheDumpTypesItsScanCodeIntoTheSegment) {
  const auto r = RunEditor(kHeadingBytes + "<Left>");  // scan code 75, "K"
  EXPECT_TRUE(Shows(r, 19, 4, "K "));
  EXPECT_TRUE(Blank(r, 1, 8, 80));
}

TEST(ByteEditor, TheQuitQuestion) {
  const auto r = RunEditor(kHeadingBytes + "<Esc><snap ask>xn<snap no>" + kHeadingBytes + "q<snap again>s");
  EXPECT_EQ(r.exit_code, 0);
  const auto ask = Snapshot(r, "ask");
  EXPECT_TRUE(Shows(ask, 27, 12, "* ¿Quiere terminar? (s/n). ", 0x03));
  EXPECT_TRUE(Blank(ask, 1, 8, 80));
  EXPECT_TRUE(Blank(ask, 1, 25, 80));
  const auto no = Snapshot(r, "no");  // N: a new address entry
  EXPECT_TRUE(Shows(no, 3, 4, "Segmento (Hex): "));
  EXPECT_TRUE(Blank(no, 19, 4, 62));
  EXPECT_TRUE(Shows(Snapshot(r, "again"), 27, 12, "* ¿Quiere terminar? (s/n). "));
  // Yes: a cleared screen, cyan on black.
  EXPECT_TRUE(ClearedCyanOnBlack(r));
}

TEST(ByteEditor, ACharacterSevenSoundsTheBellAndLeavesItsCellEmpty) {
  // B800:0F05 is the attribute of the light grey "M" on the bottom row.
  const auto bell = RunEditor("B800<Enter>0F05<Enter>1<Enter>");
  EXPECT_TRUE(Shows(bell, 3, 8, "│0000│0111│00"));
  EXPECT_TRUE(Shows(bell, 4, 9, " "));
  EXPECT_NE(bell.sound_log.find(" 800\n"), std::string::npos) << bell.sound_log;
  const auto quiet = RunEditor("B800<Enter>0F04<Enter>1<Enter>");
  EXPECT_TRUE(Shows(quiet, 4, 9, "M"));
  EXPECT_EQ(quiet.sound_log, "");
}

// --- The bit editor ---

TEST(BitEditor, TheByteNumberIsTakenModulo256AndMustBeBelowTheCount) {
  const struct {
    const char* count;
    const char* number;
    const char* shown;  // bits and index, or nullptr when refused
  } cases[] = {
      {"6", "", "│0010│1010│ 00"},
      {"6", "abc", "│0010│1010│ 00"},
      {"6", "256", "│0010│1010│ 00"},
      {"6", "5", "│0000│0011│ 05"},
      {"6", "261", "│0000│0011│ 05"},
      {"6", "1", "│0000│0011│ 01"},
      {"6", "6", nullptr},
      {"6", "-1", nullptr},
      {"6", "255", nullptr},
      {"1", "1", nullptr},
      {"1", "512", "│0010│1010│ 00"},
      {"1", "x1", "│0010│1010│ 00"},
      {"12", "10", "│0111│0010│ 10"},
  };
  for (const auto& c : cases) {
    const std::string keys = std::string("B800<Enter>00A0<Enter>") + c.count + "<Enter>M" + c.number + "<Enter>";
    const auto r = RunEditor(keys);
    SCOPED_TRACE(keys);
    if (c.shown) {
      const std::string shown = c.shown;
      EXPECT_TRUE(Shows(r, WinX(5), WinY(5), shown.substr(0, shown.size() - 3), 0x40));  // bits in black
      EXPECT_TRUE(Shows(r, WinX(16), WinY(5), shown.substr(shown.size() - 3), 0x43));    // index in cyan
      EXPECT_TRUE(Shows(r, WinX(2), WinY(12), "¿Continuar? ", 0x43));
      EXPECT_TRUE(Shows(r, WinX(14), WinY(12), "s/n.", 0xC0));  // blinking black on red
    } else {
      EXPECT_TRUE(Shows(r, WinX(2), WinY(2), "Byte a modificar: "));
      EXPECT_TRUE(Blank(r, WinX(20), WinY(2), 3));
      EXPECT_TRUE(Blank(r, WinX(1), WinY(12), 22));
    }
  }
}

TEST(BitEditor, KeysOfTheEditScreenAndTheWriteBackSeenOnTheScreen) {
  const auto r = RunEditor(kHeadingBytes + "M0<Enter>S<snap edit><F9><snap flipped><Right><snap bit7><Left><Left><F9>" +
                           "<F10><snap stored>N");
  const auto edit = Snapshot(r, "edit");
  EXPECT_TRUE(Shows(edit, WinX(2), WinY(2), "Byte a modificar: 0 ", 0x43));
  EXPECT_TRUE(Shows(edit, WinX(4), WinY(5), "0 0 1 0 1 0 1 0"));
  for (int bit = 7; bit >= 0; --bit) {
    EXPECT_EQ(edit.Attr(WinX(18 - 2 * bit), WinY(5)), bit == 0 ? 0x47 : 0x40) << bit;  // bit 0 marked
    EXPECT_EQ(edit.Attr(WinX(18 - 2 * bit), WinY(7)), 0x41) << bit;
  }
  EXPECT_TRUE(Shows(edit, WinX(4), WinY(7), "7 6 5 4 3 2 1 0"));
  EXPECT_TRUE(Shows(edit, WinX(2), WinY(10), "Mover...: ", 0x43));
  EXPECT_TRUE(Shows(edit, WinX(12), WinY(10), "← →", 0x40));
  EXPECT_TRUE(Shows(edit, WinX(2), WinY(11), "Cambiar.: ", 0x43));
  EXPECT_TRUE(Shows(edit, WinX(12), WinY(11), "F9.", 0x40));
  EXPECT_TRUE(Shows(edit, WinX(2), WinY(12), "Aceptar.: ", 0x43));
  EXPECT_TRUE(Shows(edit, WinX(12), WinY(12), "F10.", 0x40));
  EXPECT_TRUE(Blank(edit, WinX(2), WinY(5), 1));   // no character ...
  EXPECT_TRUE(Blank(edit, WinX(20), WinY(5), 2));  // ... and no value before the first key
  EXPECT_EQ(edit.Attr(WinX(1), WinY(1)) >> 4, 4);  // the red window
  EXPECT_EQ(edit.Attr(80, 21) >> 4, 4);
  EXPECT_EQ(edit.Attr(58, 9), 0x03);  // and the dump beside it
  EXPECT_TRUE(Shows(edit, 17, 10, "│0010│1010│00"));

  const auto flipped = Snapshot(r, "flipped");  // 2A to 2B
  EXPECT_TRUE(Shows(flipped, WinX(18), WinY(5), "1", 0x47));
  EXPECT_TRUE(Shows(flipped, WinX(2), WinY(5), "+", 0x46));
  EXPECT_TRUE(Shows(flipped, WinX(20), WinY(5), "2B", 0x42));
  EXPECT_TRUE(Shows(flipped, 1, 2, "*"));  // memory is not written yet

  const auto bit7 = Snapshot(r, "bit7");  // Right from bit 0 wraps to bit 7
  EXPECT_TRUE(Shows(bit7, WinX(4), WinY(5), "0", 0x47));
  EXPECT_TRUE(Shows(bit7, WinX(18), WinY(5), "1", 0x40));

  // Left from bit 7 wraps to bit 0, once more to bit 1; F9 makes 29, F10 stores it.
  const auto stored = Snapshot(r, "stored");
  EXPECT_TRUE(Shows(stored, 1, 2, ") Escribir"));
  EXPECT_TRUE(Shows(stored, WinX(2), WinY(6), "¿Modifica otro BYTE?", 0x47));
  EXPECT_TRUE(Shows(stored, WinX(10), WinY(8), "s/n. "));
  EXPECT_NE(r.sound_log.find(" 800\n"), std::string::npos);  // its bell

  // N: the editor ends, the main cycle asks for a new address.
  EXPECT_TRUE(Shows(r, 1, 2, "* Escribir"));
  EXPECT_TRUE(Shows(r, 3, 4, "Segmento (Hex): "));
  EXPECT_EQ(r.Attr(70, 15), 0x03);
}

TEST(BitEditor, F10StoresTheByteInMemoryButNotInTheRom) {
  const struct {
    const char* address;
    const char* after;
    const char* hex;
  } cases[] = {
      {"0050<Enter>0000<Enter>", "│0000│0001│00", "01"},  // conventional RAM
      {"F000<Enter>FFFE<Enter>", "│1111│1110│00", "FE"},  // the model byte, in ROM
  };
  for (const auto& c : cases) {
    const std::string dump = std::string(c.address) + "1<Enter>";
    const auto r = RunEditor(dump + "M<Enter>S<F9><F10>N" + dump);
    SCOPED_TRACE(c.address);
    EXPECT_EQ(r.exit_code, 124);  // the program goes on
    EXPECT_TRUE(Shows(r, 3, 8, c.after));
    EXPECT_TRUE(Shows(r, 11, 9, c.hex));
  }
}

TEST(BitEditor, TheScanCodeKeepsItsValueForKeysWithACharacter) {
  const struct {
    const char* keys;
    const char* result;  // byte 0 (the "*" at B800:00A0) once stored
  } cases[] = {
      {"<F9><F10>", "+"},                // 2B
      {"<F9><F9><F10>", "*"},            // twice restores it
      {"<F10>", "*"},                    // stored unchanged
      {"x<F9><F10>", "+"},               // the first poll keeps 0 from the start
      {"<F9>x<F10>", "*"},               // x waiting at once: F9 again
      {"<F9><wait 1>x<F10>", "+"},       // after an empty poll x does nothing
      {"<Left>x<F9><F10>", "."},         // Left twice, then bit 2: 2E
      {"<Left><Right>5<F9><F10>", "¬"},  // 5 repeats Right: bit 7, AA
      {"<Up><Down>x<F9><F10>", "+"},     // other extended keys, and x after them, do nothing
  };
  for (const auto& c : cases) {
    const auto r = RunEditor(kHeadingBytes + "M0<Enter>S" + c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_TRUE(Shows(r, WinX(2), WinY(6), "¿Modifica otro BYTE?"));
    EXPECT_TRUE(Shows(r, 1, 2, c.result));
  }
}

TEST(BitEditor, TheLastScanCodeCarriesIntoTheNextEditScreen) {
  // S at "¿Modifica otro BYTE?": a new byte. An x waiting at the first poll
  // of the next edit screen repeats the F10 that ended the last one.
  const std::string second = kHeadingBytes + "M0<Enter>S<F10>S1<Enter>S";
  const auto at_once = RunEditor(second + "x");
  EXPECT_TRUE(Shows(at_once, WinX(2), WinY(6), "¿Modifica otro BYTE?"));
  const auto later = RunEditor(second + "<wait 1>x");
  EXPECT_TRUE(Shows(later, WinX(2), WinY(2), "Byte a modificar: 1"));
  EXPECT_TRUE(Shows(later, WinX(2), WinY(12), "Aceptar.: "));
}

TEST(BitEditor, NoAtContinueShowsFinAndItsKeyDecides) {
  const struct {
    const char* key;
    const char* what;
  } cases[] = {{"<Esc>", "quit"}, {"f", "entry"}, {"F", "entry"}, {"x", "number"}, {"<F9>", "number"}};
  for (const auto& c : cases) {
    const auto r = RunEditor(kHeadingBytes + "M0<Enter>N<snap fin>" + c.key);
    SCOPED_TRACE(c.key);
    const auto fin = Snapshot(r, "fin");
    EXPECT_TRUE(Shows(fin, WinX(2), WinY(12), "F", 0xC0));
    EXPECT_TRUE(Shows(fin, WinX(3), WinY(12), "in. ", 0x43));
    EXPECT_TRUE(Blank(fin, WinX(7), WinY(12), 16));
    EXPECT_TRUE(Shows(fin, 1, 2, "*"));  // nothing stored
    const std::string what = c.what;
    EXPECT_EQ(Shows(r, 27, 12, "* ¿Quiere terminar? (s/n). "), what == "quit");
    EXPECT_EQ(Shows(r, 3, 4, "Segmento (Hex): ") && Blank(r, 19, 4, 62), what == "entry");
    EXPECT_EQ(Shows(r, WinX(2), WinY(2), "Byte a modificar: ") && Blank(r, WinX(1), WinY(12), 22), what == "number");
  }
}

TEST(BitEditor, TwoRunsInOneProcessStartAlike) {
  // The first run leaves the scan code at F10; the second must start at 0,
  // so its x does nothing.
  const auto first = RunEditor(kHeadingBytes + "M0<Enter>S<F10>");
  EXPECT_TRUE(Shows(first, WinX(2), WinY(6), "¿Modifica otro BYTE?"));
  const auto second = RunEditor(kHeadingBytes + "M0<Enter>Sx");
  EXPECT_TRUE(Shows(second, WinX(2), WinY(12), "Aceptar.: "));
}

}  // namespace

#include "memtools/memory_viewer.h"

#include <cstdint>
#include <string>

#include "memtools/console_helpers.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/mem.h"
#include "platform/runtime/textfile.h"
#include "platform/runtime/textio.h"

namespace memory_viewer {

using namespace pc89;
using namespace memtools;

namespace {

struct SegmentedAddress {
  uint16_t Segment;
  uint16_t Offset;
};

std::string SegmentText;
std::string OffsetText;
int32_t SegmentValue;
uint16_t OffsetValue;
SegmentedAddress BlockStart;
char KeyChar;
uint16_t PageNumber;

// PrintableChars: the blank through "}"; "~" is not in it.
bool InPrintableChars(uint8_t Code) { return Code >= 32 && Code <= 125; }

// Size bytes from Start as rows of 16: hexadecimal pairs, then the
// characters between bars from column 58. The offset wraps within the segment.
void DumpBlock(TextFile& Out, SegmentedAddress Start, uint16_t Size) {
  auto DumpRow = [&](int Row, int Count) {
    // Each byte is read once, so its value and its character agree even
    // where memory moves (the tick count, the screen being written).
    uint8_t RowBytes[16];
    for (int Index = 0; Index < Count; ++Index)
      RowBytes[Index] = Mem(Start.Segment, static_cast<uint16_t>(Start.Offset + 16 * Row + Index));
    for (int Index = 0; Index < Count; ++Index) {
      WriteHex2(Out, RowBytes[Index]);
      Write(Out, ' ');
    }
    for (int Blank = 0; Blank < 57 - 3 * Count; ++Blank) Write(Out, ' ');
    Write(Out, Chr(179));
    for (int Index = 0; Index < Count; ++Index)
      Write(Out, InPrintableChars(RowBytes[Index]) ? Chr(RowBytes[Index]) : '.');
    WriteLn(Out, Chr(179));
  };
  for (int Row = 0; Row < Size / 16; ++Row) DumpRow(Row, 16);
  if (Size % 16 != 0) DumpRow(Size / 16, Size % 16);
  WriteLn(Out);
}

// Memory from the entered address as raw text, 512 bytes a page, one page
// further per key, until ESC or "u" (Ctrl-End gives 0 and then 117, "u").
void ShowTextPages() {
  GotoXY(1, 25);
  ClrEol();
  Write("* Para salir--> ^End.");
  Window(1, 6, 80, 6);
  TextBackground(LightGray);
  ClrScr();
  do {
    const auto Position = static_cast<uint16_t>(PageNumber * 512);
    const auto PageOffset = static_cast<uint16_t>(OffsetValue + Position);
    Window(1, 6, 80, 6);
    TextBackground(LightGray);
    GotoXY(2, 1);
    TextColor(Black);
    Write("D. Absoluta: ");
    TextColor(Blue);
    WriteHex8(SegmentValue * 16 + PageOffset);
    Write("H.");
    GotoXY(54, 1);
    TextColor(Black);
    Write("D. Segmentada: ");
    TextColor(Blue);
    WriteHex4(static_cast<uint16_t>(SegmentValue));
    Write(":");
    WriteHex4(PageOffset);
    Write("H.");

    Window(1, 7, 80, 23);
    TextBackground(Blue);
    TextColor(LightGray);
    ClrScr();
    GotoXY(1, 4);
    for (int Index = 0; Index < 512; ++Index) {
      const uint8_t Code = Mem(static_cast<uint16_t>(SegmentValue), static_cast<uint16_t>(PageOffset + Index));
      if (Code != 7) Write(Chr(Code));
    }
    KeyChar = ReadKey();
    ++PageNumber;
  } while (KeyChar != 27 && KeyChar != 'u');

  Window(1, 1, 80, 25);
  TextBackground(Black);
  TextColor(Cyan);
  PageNumber = 0;
}

}  // namespace

void Main() {
  SegmentText.clear();
  OffsetText.clear();
  SegmentValue = 0;
  OffsetValue = 0;
  BlockStart = {0, 0};
  KeyChar = 0;
  PageNumber = 0;

  TextBackground(Black);
  TextColor(Cyan);
  for (;;) {
    ClrScr();
    WriteLn();
    WriteLn("* Escribir la dirección de memoria a la que se quiere acceder: ");

    std::string Line;
    GotoXY(1, 4);
    Write("* Segmento (Hex): ");
    ReadLn(Line);
    SegmentText = Line.substr(0, 4);
    GotoXY(39, 4);
    Write("* Desplazamiento: ");
    ReadLn(Line);
    OffsetText = Line.substr(0, 4);

    SegmentValue = ParseHex(SegmentText);
    OffsetValue = static_cast<uint16_t>(ParseHex(OffsetText));
    BlockStart = {static_cast<uint16_t>(SegmentValue), OffsetValue};

    WriteLn();
    WriteLn();
    DumpBlock(Output(), BlockStart, 256);

    GotoXY(1, 25);
    Write("* Para terminar--> ESC.  * Ver texto--> T. ");
    KeyChar = ReadKey();
    if (UpCase(KeyChar) == 'T') ShowTextPages();
    if (UpCase(KeyChar) == 27 || UpCase(KeyChar) == 'Q') KeyChar = ConfirmQuit();
    if (UpCase(KeyChar) == 27 || UpCase(KeyChar) == 'Q') {
      ClrScr();
      return;
    }
  }
}

}  // namespace memory_viewer

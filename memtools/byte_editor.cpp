/*
 * Asks for a segment, an offset and a count, shows that range in binary, in hexadecimal and as
 * characters, then acts on one key. The prompts fill variables the dump reads, and the count's
 * limit depends on the offset, so the address must come first. M hands the dump's buffer to the
 * bit editor, which leaves its last key in KeyChar; the same tests then choose between the quit
 * question and another round.
 */
#include "memtools/byte_editor.h"

#include <cstdint>
#include <string>

#include "memtools/bit_editor.h"
#include "memtools/console_helpers.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/mem.h"
#include "platform/runtime/textio.h"

namespace byte_editor {

using namespace pc89;
using namespace memtools;

char KeyChar;
uint8_t ScanCode;

namespace {

std::string SegmentText;
std::string OffsetText;
std::string CountText;
int32_t SegmentValue;
int32_t OffsetValue;
int32_t AbsoluteAddress;
int16_t ByteCount;
// Entry i holds the byte at offset OffsetValue + i; AskCount's limit of 32 keeps DrawDump inside
// the array.
uint8_t ByteBuffer[32];

void WriteBottomLine() {
  GotoXY(3, 25);
  TextColor(LightGray);
  Write("M");
  GotoXY(4, 25);
  TextColor(Cyan);
  Write("odificar un Byte.");
  GotoXY(23, 25);
  TextColor(LightGray);
  Write("ESC.");
  GotoXY(65, 25);
  TextColor(Cyan);
  Write("ZMP: Julio-91.");
}

void AskAddress() {
  GotoXY(3, 4);
  TextColor(Magenta);
  Write("Segmento (Hex): ");
  TextColor(Cyan);
  do {
    GotoXY(19, 4);
    ClrEol();
    ReadLn(SegmentText);
  } while (SegmentText.size() > 4);

  GotoXY(26, 4);
  TextColor(Magenta);
  Write("Desplazamiento: ");
  TextColor(Cyan);
  // FFFF is refused because not even one byte fits AskCount's limit there: 65535 + 1 exceeds
  // 65535, so its loop could not end.
  do {
    GotoXY(42, 4);
    ClrEol();
    ReadLn(OffsetText);
    OffsetValue = ParseHex(OffsetText);
  } while (OffsetText.size() > 4 || OffsetValue == 0xFFFF);

  SegmentValue = ParseHex(SegmentText);
  // B800:0010 gives B8000 + 10 = B8010, shown as 000B8010H.
  AbsoluteAddress = SegmentValue * 16 + OffsetValue;
  GotoXY(49, 4);
  TextColor(Magenta);
  Write("Dirección Absoluta: ");
  TextColor(Cyan);
  WriteHex8(AbsoluteAddress);
  Write("H");
}

void AskCount() {
  GotoXY(3, 6);
  TextColor(Magenta);
  Write("Número de Bytes a mostrar: ");
  TextColor(Cyan);
  do {
    GotoXY(30, 6);
    ClrEol();
    ReadLn(CountText);
    int32_t Number;
    int ErrorPos;
    Val(CountText, Number, ErrorPos);
    ByteCount = static_cast<int16_t>(Number);
  } while (ByteCount < 1 || ByteCount > 32 || OffsetValue + ByteCount > 65535);
}

// Four bytes a display row, the last byte of the range at the top left and
// index 0 last; each byte is read from memory as it is drawn.
void DrawDump() {
  for (int Position = 0; Position < ByteCount; ++Position) {
    // With 6 bytes the rows read 5 4 3 2 and 1 0: index 0 is position 5, at column 17, row 10.
    const int Index = ByteCount - 1 - Position;
    ByteBuffer[Index] = Mem(static_cast<uint16_t>(SegmentValue), static_cast<uint16_t>(OffsetValue + Index));
    const int X = 3 + 14 * (Position % 4);
    const int Y = 8 + 2 * (Position / 4);
    GotoXY(X, Y);
    TextColor(Cyan);
    WriteBits(ByteBuffer[Index]);
    TextColor(LightGray);
    if (Index < 10) Write("0");
    Write(Index);
    GotoXY(X + 8, Y + 1);
    TextColor(Green);
    WriteHex2(ByteBuffer[Index]);
    GotoXY(X + 1, Y + 1);
    TextColor(Brown);
    Write(Chr(ByteBuffer[Index]));
    TextColor(Cyan);
  }
}

}  // namespace

void Main() {
  SegmentText.clear();
  OffsetText.clear();
  CountText.clear();
  SegmentValue = 0;
  OffsetValue = 0;
  AbsoluteAddress = 0;
  ByteCount = 0;
  for (uint8_t& Byte : ByteBuffer) Byte = 0;
  KeyChar = 0;
  ScanCode = 0;

  TextBackground(Black);
  TextColor(Cyan);
  for (;;) {
    ClrScr();
    TextColor(Cyan);
    WriteLn();
    WriteLn("* Escribir la dirección de memoria a la que se quiere acceder: ");
    WriteBottomLine();
    AskAddress();
    AskCount();

    // Entries past the new count would otherwise keep bytes of the previous range.
    for (uint8_t& Byte : ByteBuffer) Byte = 0;
    DrawDump();

    GotoXY(79, 25);
    Write(" ");
    KeyChar = ReadKey();
    if (UpCase(KeyChar) == 'M') EditByte(ByteBuffer, ByteCount, SegmentValue, OffsetValue);
    // Also takes the ESC that EditByte may leave. Answering no puts 0 in KeyChar, so the second
    // test fails and a new address is asked.
    if (UpCase(KeyChar) == 27 || UpCase(KeyChar) == 'Q') KeyChar = ConfirmQuit();
    if (UpCase(KeyChar) == 27 || UpCase(KeyChar) == 'Q') {
      ClrScr();
      return;
    }
  }
}

}  // namespace byte_editor

#include "memtools/bit_editor.h"

#include <cstdint>
#include <string>

#include "common/poll_key.h"
#include "memtools/console_helpers.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/mem.h"
#include "platform/runtime/textio.h"

namespace byte_editor {

using namespace pc89;
using namespace memtools;

namespace {

constexpr uint8_t F9 = 67, F10 = 68, LeftArrow = 75, RightArrow = 77;

// Bit b of the byte stands at column 18 - 2b of the window: bit 7 at 4, bit 0 at 18.
int BitColumn(int Bit) { return 18 - 2 * Bit; }

void WriteBit(uint8_t Value, int Bit) { Write(BitIsSet(Value, Bit) ? '1' : '0'); }

// Asks until the number is below Count. Only its low 8 bits count, and a
// text that is not a number is 0, so Enter alone picks byte 0.
uint8_t AskByteNumber(int16_t Count) {
  std::string NumberText;
  uint8_t ByteNumber;
  GotoXY(2, 2);
  TextColor(Cyan);
  Write("Byte a modificar: ");
  do {
    GotoXY(20, 2);
    ClrEol();
    ReadLn(NumberText);
    int32_t Number;
    int ErrorPos;
    Val(NumberText, Number, ErrorPos);
    ByteNumber = static_cast<uint8_t>(Number);
  } while (ByteNumber >= Count);
  return ByteNumber;
}

void ShowByte(uint8_t Value, uint8_t ByteNumber) {
  GotoXY(5, 5);
  TextColor(Black);
  WriteBits(Value);
  TextColor(Cyan);
  if (ByteNumber < 10)
    Write(" 0", ByteNumber);
  else
    Write(" ", ByteNumber);
}

void ShowEditScreen(uint8_t Value, uint8_t ByteNumber) {
  ClrScr();
  GotoXY(2, 2);
  TextColor(Cyan);
  Write("Byte a modificar: ", ByteNumber);
  for (int Bit = 7; Bit >= 0; --Bit) {
    GotoXY(BitColumn(Bit), 5);
    TextColor(Black);
    WriteBit(Value, Bit);
    GotoXY(BitColumn(Bit), 7);
    TextColor(Blue);
    Write(Bit);
  }
  GotoXY(2, 10);
  TextColor(Cyan);
  Write("Mover...: ");
  TextColor(Black);
  Write(Chr(27), " ", Chr(26));
  GotoXY(2, 11);
  TextColor(Cyan);
  Write("Cambiar.: ");
  TextColor(Black);
  Write("F9.");
  GotoXY(2, 12);
  TextColor(Cyan);
  Write("Aceptar.: ");
  TextColor(Black);
  Write("F10.");
  TextColor(Cyan);
}

// The arrows move the marked bit, F9 flips it, F10 ends. The keyboard is
// polled without pause; keys with a character leave ScanCode as it was.
void EditBits(uint8_t& Value) {
  int16_t BitCursor = 0;
  do {
    GotoXY(BitColumn(BitCursor), 5);
    TextColor(LightGray);
    WriteBit(Value, BitCursor);
    // The blank left of the column leaves the cursor under the marked bit.
    GotoXY(BitColumn(BitCursor) - 1, 6);
    Write(" ");
    do {
      PollKey(KeyChar, ScanCode);
    } while (ScanCode != F9 && ScanCode != F10 && ScanCode != LeftArrow && ScanCode != RightArrow);
    GotoXY(BitColumn(BitCursor), 5);
    TextColor(Black);
    WriteBit(Value, BitCursor);
    if (ScanCode == LeftArrow) BitCursor = BitCursor == 7 ? 0 : BitCursor + 1;
    if (ScanCode == RightArrow) BitCursor = BitCursor == 0 ? 7 : BitCursor - 1;
    if (ScanCode == F9) {
      if (BitIsSet(Value, BitCursor))
        ClearBit(Value, BitCursor);
      else
        SetBit(Value, BitCursor);
    }
    GotoXY(2, 5);
    TextColor(Brown);
    Write(Chr(Value));
    GotoXY(20, 5);
    TextColor(Green);
    WriteHex2(Value);
  } while (ScanCode != F10);
}

}  // namespace

void EditByte(uint8_t (&Buffer)[32], int16_t Count, int32_t Segment, int32_t Offset) {
  Window(59, 9, 80, 21);
  TextBackground(Red);
  do {
    ClrScr();
    const uint8_t ByteNumber = AskByteNumber(Count);
    ShowByte(Buffer[ByteNumber], ByteNumber);
    GotoXY(2, 12);
    TextColor(Cyan);
    Write("¿Continuar? ");
    TextColor(Black + Blink);
    Write("s/n.");
    TextColor(Cyan);
    if (AskYesNo()) {
      ShowEditScreen(Buffer[ByteNumber], ByteNumber);
      EditBits(Buffer[ByteNumber]);
      // F10 always stores the copy, changed or not; the ROM ignores it.
      Mem(static_cast<uint16_t>(Segment), static_cast<uint16_t>(Offset + ByteNumber)) = Buffer[ByteNumber];
      ClrScr();
      GotoXY(2, 6);
      TextColor(LightGray);
      Write("¿Modifica otro BYTE?");
      GotoXY(10, 8);
      Write("s/n.", Chr(7));
      KeyChar = AskYesNo() ? 'N' : 'F';
    } else {
      GotoXY(2, 12);
      ClrEol();
      TextColor(Black + Blink);
      Write("F");
      TextColor(Cyan);
      Write("in. ");
      KeyChar = ReadKey();
    }
  } while (UpCase(KeyChar) != 27 && UpCase(KeyChar) != 'F');

  Window(1, 1, 80, 25);
  TextBackground(Black);
  TextColor(Cyan);
}

}  // namespace byte_editor

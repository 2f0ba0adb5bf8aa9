/*
 * Key questions, hexadecimal text and single bits for the memory tools. The questions read keys
 * until one is an answer, and the quit question turns that answer into a key code its caller can
 * test like a typed key. The hexadecimal writers take digits from the highest down by shift and
 * mask, so leading zeros stay.
 */
#include "memtools/console_helpers.h"

#include <string>

#include "platform/runtime/crt.h"
#include "platform/runtime/textio.h"

namespace memtools {

using namespace pc89;

bool AskYesNo() {
  char Answer;
  do {
    Answer = UpCase(ReadKey());
  } while (Answer != 'S' && Answer != 'N');
  return Answer == 'S';
}

char ConfirmQuit() {
  ClrScr();
  GotoXY(27, 12);
  Write("* ¿Quiere terminar? (s/n). ");
  return AskYesNo() ? 27 : 0;
}

int32_t ParseHex(std::string_view Text) {
  // The $ makes Val read hexadecimal: "1F" becomes "$1F", which is 31.
  std::string HexText = "$";
  HexText += Text;
  int32_t Value;
  int ErrorPos;
  Val(HexText, Value, ErrorPos);
  // A text that does not convert leaves Value at 0.
  return Value;
}

void WriteHex2(uint8_t Value) { Write(HexDigits[Value >> 4], HexDigits[Value & 0x0F]); }

void WriteHex2(TextFile& Out, uint8_t Value) { Write(Out, HexDigits[Value >> 4], HexDigits[Value & 0x0F]); }

void WriteHex4(uint16_t Value) {
  for (int Shift = 12; Shift >= 0; Shift -= 4) Write(HexDigits[(Value >> Shift) & 0x0F]);
}

void WriteHex8(int32_t Value) {
  // Logical shifts on the bits, so a negative value carries no sign in.
  const auto Bits = static_cast<uint32_t>(Value);
  for (int Shift = 28; Shift >= 0; Shift -= 4) Write(HexDigits[(Bits >> Shift) & 0x0F]);
}

bool BitIsSet(const uint8_t& Value, int Bit) { return ((Value >> Bit) & 1) == 1; }

void SetBit(uint8_t& Value, int Bit) { Value = static_cast<uint8_t>(Value | (1 << Bit)); }

// Clearing bit 2 of A5: the mask FB keeps the other bits and gives A1.
void ClearBit(uint8_t& Value, int Bit) { Value = static_cast<uint8_t>(Value & ~(1 << Bit)); }

void WriteBits(const uint8_t& Value) {
  Write(Chr(179));
  for (int Bit = 7; Bit >= 4; --Bit) Write(BitIsSet(Value, Bit) ? '1' : '0');
  Write(Chr(179));
  for (int Bit = 3; Bit >= 0; --Bit) Write(BitIsSet(Value, Bit) ? '1' : '0');
  Write(Chr(179));
}

}  // namespace memtools

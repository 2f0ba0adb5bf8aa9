// The console routines both memory tools share. Writers write at the cursor
// in the current colours; the caller places and colours each field.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/runtime/textfile.h"

namespace memtools {

inline constexpr char HexDigits[] = "0123456789ABCDEF";

// Only a..z change.
inline char UpCase(char Key) { return Key >= 'a' && Key <= 'z' ? static_cast<char>(Key - 'a' + 'A') : Key; }

// Waits for S or N (either case); other keys are ignored. True for S.
bool AskYesNo();
// Asks "¿Quiere terminar?" on a cleared screen: 27 (ESC) for yes, 0 for no.
char ConfirmQuit();
// Hexadecimal text to a number; 0 unless it is all hex digits (at least one).
int32_t ParseHex(std::string_view Text);

// The byte editor's writer writes to the console; the memory viewer's takes
// the text output it is to write to.
void WriteHex2(uint8_t Value);
void WriteHex2(pc89::TextFile& Out, uint8_t Value);
void WriteHex4(uint16_t Value);
void WriteHex8(int32_t Value);

bool BitIsSet(const uint8_t& Value, int Bit);
void SetBit(uint8_t& Value, int Bit);
void ClearBit(uint8_t& Value, int Bit);
// The byte in binary between bars: │1010│0101│.
void WriteBits(const uint8_t& Value);

}  // namespace memtools

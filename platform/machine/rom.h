// Our own ROM and the tables the BIOS sets up at power-on: the interrupt
// vectors, the BIOS data area's fixed fields, and F000 with a signature, a
// date, the model byte, the 8x8 font and a reset vector.
#pragma once
#include <cstdint>

namespace pc89 {

class Memory;

inline constexpr uint16_t kRomSegment = 0xF000;
inline constexpr uint16_t kFontLowOffset = 0xFA6E;   // characters 0-127
inline constexpr uint16_t kFontHighOffset = 0xC000;  // characters 128-255, int 1Fh
inline constexpr uint16_t kSignatureOffset = 0xE000;
inline constexpr uint16_t kDateOffset = 0xFFF5;
inline constexpr uint16_t kModelOffset = 0xFFFE;
inline constexpr uint8_t kModelByte = 0xFE;
extern const char kRomSignature[];
extern const char kRomDate[];  // 8 characters, mm/dd/yy

void PowerOn(Memory& memory);

}  // namespace pc89

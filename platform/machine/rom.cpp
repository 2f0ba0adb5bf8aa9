#include "platform/machine/rom.h"

#include <cstring>

#include "platform/machine/font.h"
#include "platform/machine/memory.h"

namespace pc89 {

const char kRomSignature[] = "PC89 ROM BIOS 1.0 - an emulated CGA PC";
const char kRomDate[] = "12/22/26";

namespace {
constexpr uint16_t kStubOffset = 0xD000;  // one IRET per interrupt, 4 bytes apart
}

void PowerOn(Memory& memory) {
  uint8_t* m = memory.Raw();
  // Interrupt vectors: each points at its own IRET in the ROM; the services
  // themselves run natively when a program calls them.
  for (uint32_t n = 0; n < 256; ++n) {
    memory.Poke16(n * 4, static_cast<uint16_t>(kStubOffset + n * 4));
    memory.Poke16(n * 4 + 2, kRomSegment);
    m[Linear(kRomSegment, static_cast<uint16_t>(kStubOffset + n * 4))] = 0xCF;  // IRET
  }
  memory.Poke16(0x1F * 4, kFontHighOffset);

  // BIOS data area: COM/LPT none, one floppy and an 80x25 colour adapter,
  // 640 KB of conventional memory.
  memory.Poke16(0x410, 0x0021);
  memory.Poke16(0x413, 640);
  m[bda::kShiftFlags] = 0;
  m[0x418] = 0;

  std::memcpy(m + Linear(kRomSegment, kSignatureOffset), kRomSignature, sizeof kRomSignature);
  for (int c = 0; c < 128; ++c) {
    std::memcpy(m + Linear(kRomSegment, static_cast<uint16_t>(kFontLowOffset + c * 8)), kFont8x8[c], 8);
    std::memcpy(m + Linear(kRomSegment, static_cast<uint16_t>(kFontHighOffset + c * 8)), kFont8x8[128 + c], 8);
  }
  // Reset vector: JMP FAR F000:E05B, then the date and the model byte.
  const uint8_t reset[] = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};
  std::memcpy(m + Linear(kRomSegment, 0xFFF0), reset, sizeof reset);
  std::memcpy(m + Linear(kRomSegment, kDateOffset), kRomDate, 8);
  m[Linear(kRomSegment, kModelOffset)] = kModelByte;
}

}  // namespace pc89

/*
 * Accesses one byte of emulated memory at a time; the time is charged first, so a pending stop can
 * end the program before the byte is touched.
 */
#include "platform/runtime/mem.h"

#include "platform/runtime/pace.h"
#include "platform/runtime/session.h"

namespace pc89 {

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  Work(pace::kMemoryAccessUs);
  return Current().machine.memory.Read(segment, offset);
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  Work(pace::kMemoryAccessUs);
  Current().machine.memory.Write(segment, offset, value);
}

}  // namespace pc89

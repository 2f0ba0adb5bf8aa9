// Real-mode memory by segment and offset, on the emulated machine:
// Mem(seg, ofs) reads and assigns a byte there, as a program of the day did.
#pragma once
#include <cstdint>

namespace pc89 {

uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);

class MemRef {
 public:
  MemRef(uint16_t segment, uint16_t offset) : segment_(segment), offset_(offset) {}
  operator uint8_t() const { return PeekByte(segment_, offset_); }
  MemRef& operator=(uint8_t v) {
    PokeByte(segment_, offset_, v);
    return *this;
  }

 private:
  uint16_t segment_, offset_;
};

inline MemRef Mem(uint16_t segment, uint16_t offset) { return MemRef(segment, offset); }

}  // namespace pc89

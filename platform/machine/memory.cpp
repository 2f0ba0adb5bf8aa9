/*
 * Decodes addresses over one flat, zeroed array: absent ranges read 0xFF and drop writes, ROM
 * ignores writes, and video memory is mirrored. The tick count is not stored but worked out from
 * the clock plus tick_adjust_, which a write to it changes.
 */
#include "platform/machine/memory.h"

#include <new>

#include "platform/machine/clock.h"

namespace pc89 {

namespace {
constexpr uint32_t kTickCount = bda::kTickCount;  // 0040:006C
constexpr uint32_t kTicksPerDay = 0x1800B0;

bool Absent(uint32_t a) { return (a >= 0xA0000 && a < 0xB8000) || (a >= 0xC0000 && a < 0xF0000); }
bool InVram(uint32_t a) { return a >= kVramBase && a < 0xC0000; }
// The mask works only while kVramSize is a power of two.
uint32_t Unmirror(uint32_t a) { return kVramBase + ((a - kVramBase) & (kVramSize - 1)); }
}  // namespace

Memory::Memory(const Clock& clock)
    : clock_(clock), bytes_(static_cast<uint8_t*>(std::calloc(kMemorySize, 1))) {
  if (!bytes_) throw std::bad_alloc();
}

uint32_t Memory::TicksNow() const { return (clock_.Ticks() + tick_adjust_) % kTicksPerDay; }

uint8_t Memory::Read(uint32_t a) const {
  if (a >= kMemorySize || Absent(a)) return 0xFF;
  if (InVram(a)) return bytes_[Unmirror(a)];
  if (a >= kTickCount && a < kTickCount + 4) return static_cast<uint8_t>(TicksNow() >> (8 * (a - kTickCount)));
  return bytes_[a];
}

void Memory::Write(uint32_t a, uint8_t v) {
  if (a >= kMemorySize || Absent(a)) return;
  if (a >= kRomBase && a < 0x100000) return;  // ROM
  if (InVram(a)) {
    uint8_t& cell = bytes_[Unmirror(a)];
    if (cell != v) {
      cell = v;
      TouchVram(Unmirror(a) - kVramBase, 1);
    }
    return;
  }
  if (a >= kTickCount && a < kTickCount + 4) {
    const unsigned shift = 8 * (a - kTickCount);
    uint32_t now = TicksNow();
    now = (now & ~(0xFFu << shift)) | (static_cast<uint32_t>(v) << shift);
    // The extra day keeps the difference from going below zero: with the clock at 100 and a new
    // count of 40, the adjustment is 1572980, and TicksNow gives 40 again.
    tick_adjust_ = (now % kTicksPerDay + kTicksPerDay - clock_.Ticks()) % kTicksPerDay;
    return;
  }
  bytes_[a] = v;
}

}  // namespace pc89

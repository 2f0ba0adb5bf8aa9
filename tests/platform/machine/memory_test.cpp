/*
 * Checks the emulated PC's address space through a Machine, mostly by reading and writing memory
 * as a program would. The tests go from segment arithmetic to what each address range keeps, then
 * to the ranges that mirror live state: text video RAM, the BIOS data area and the ROM. Apart from
 * the pure arithmetic, each test builds its own Machine, so writes made in one do not reach
 * another.
 */
#include <gtest/gtest.h>

#include "platform/machine/machine.h"
#include "platform/machine/rom.h"

namespace pc89 {
namespace {

TEST(Memory, SegmentOffsetArithmeticReachesHighMemory) {
  EXPECT_EQ(Linear(0x0000, 0x0000), 0x00000u);
  EXPECT_EQ(Linear(0xB800, 0x0000), 0xB8000u);
  EXPECT_EQ(Linear(0x1234, 0x5678), 0x179B8u);
  // 0xFFFF0 + 0x10 is 0x100000: the sum is not cut to 20 bits, so it does not wrap to address 0.
  EXPECT_EQ(Linear(0xFFFF, 0x0010), 0x100000u);
  EXPECT_EQ(Linear(0xFFFF, 0xFFFF), 0x10FFEFu);
}

struct Region {
  const char* what;
  uint32_t address;
  bool keeps_writes;
  int fresh;  // what it reads before any write; -1: whatever it holds
};

TEST(Memory, EachRegionReadsAndWritesByItsRule) {
  const Region regions[] = {
      {"conventional RAM", 0x00500, true, 0x00},   {"top of conventional RAM", 0x9FFFF, true, 0x00},
      {"nothing at A000", 0xA0000, false, 0xFF},   {"nothing at B000", 0xB7FFF, false, 0xFF},
      {"video RAM", 0xB8123, true, -1},            {"nothing at C000", 0xC0000, false, 0xFF},
      {"nothing at E000", 0xEFFFF, false, 0xFF},   {"ROM", 0xF1234, false, -1},
      {"ROM model byte", 0xFFFFE, false, kModelByte}, {"high memory", 0x100000, true, 0x00},
      {"last byte", 0x10FFEF, true, 0x00},
  };
  Machine m;
  for (const Region& r : regions) {
    SCOPED_TRACE(r.what);
    const uint8_t before = m.memory.Read(r.address);
    if (r.fresh >= 0) {
      EXPECT_EQ(before, r.fresh);
    }
    // The XOR always gives a value unlike the old one, so a dropped write and a kept one cannot
    // look the same.
    const uint8_t v = static_cast<uint8_t>(before ^ 0x5A);
    m.memory.Write(r.address, v);
    EXPECT_EQ(m.memory.Read(r.address), r.keeps_writes ? v : before);
  }
}

TEST(Memory, VideoRamIsMirroredAndIsTheScreen) {
  Machine m;
  m.memory.Write(0xB800, 0x0000, 'A');
  m.memory.Write(0xB800, 0x0001, 0x1E);
  EXPECT_EQ(m.video.Char(0, 0), 'A');
  EXPECT_EQ(m.video.Attr(0, 0), 0x1E);
  // Segment 0xBC00 starts 0x4000 bytes after 0xB800, and the same cell shows there again.
  EXPECT_EQ(m.memory.Read(0xBC00, 0x0000), 'A');
  m.memory.Write(0xBC00, 0x00A0, 'Z');  // row 1 through the mirror
  EXPECT_EQ(m.video.Char(0, 1), 'Z');
}

TEST(Memory, BiosDataAreaIsLive) {
  Machine m;
  EXPECT_EQ(m.memory.Read(0x0040, 0x0049), 3);   // video mode
  EXPECT_EQ(m.memory.Read(0x0040, 0x004A), 80);  // columns
  m.video.SetCursor(12, 7);
  EXPECT_EQ(m.memory.Read(0x0040, 0x0050), 12);
  EXPECT_EQ(m.memory.Read(0x0040, 0x0051), 7);

  auto ticks = [&] {
    uint32_t t = 0;
    // The counter is little-endian, so reading from 0x6F down to 0x6C puts the highest byte in
    // first.
    for (int i = 3; i >= 0; --i) t = t << 8 | m.memory.Read(0x0040, static_cast<uint16_t>(0x6C + i));
    return t;
  };
  EXPECT_EQ(ticks(), 0u);
  m.clock.Advance(10'000'000);  // 10 s at 18.2 Hz
  EXPECT_EQ(ticks(), 182u);
  // 182 is 0xB6 and fits in the low byte, so clearing that one byte zeroes the whole count.
  m.memory.Write(0x0040, 0x006C, 0);  // a program may set it; it counts on from there
  m.clock.Advance(1'000'000);
  EXPECT_EQ(ticks(), 18u);
}

TEST(Memory, RomHoldsSignatureDateAndFont) {
  Machine m;
  std::string date;
  for (int i = 0; i < 8; ++i) date.push_back(static_cast<char>(m.memory.Read(kRomSegment, static_cast<uint16_t>(kDateOffset + i))));
  EXPECT_EQ(date, kRomDate);
  EXPECT_EQ(m.memory.Read(kRomSegment, kSignatureOffset), kRomSignature[0]);
  // The glyph of 'A' is not blank.
  int lit = 0;
  // Each glyph takes 8 bytes, one per row, so the glyph of 'A' (65) starts 520 bytes into the
  // font.
  for (int r = 0; r < 8; ++r) lit += m.memory.Read(kRomSegment, static_cast<uint16_t>(kFontLowOffset + 'A' * 8 + r));
  EXPECT_GT(lit, 0);
  // Interrupt vectors point into the ROM.
  EXPECT_EQ(m.memory.Read(0x0000, 0x10 * 4 + 3), 0xF0);
}

}  // namespace
}  // namespace pc89

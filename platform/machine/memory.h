// The emulated PC's memory: 0x10FFF0 bytes reached by segment:offset, with
// the map of a CGA PC. Nothing here ever touches host memory outside the array.
#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace pc89 {

class Clock;

inline constexpr uint32_t kMemorySize = 0x10FFF0;  // FFFF:FFFF + 1
inline constexpr uint32_t kVramBase = 0xB8000;
inline constexpr uint32_t kVramSize = 0x4000;
// Video memory is followed in blocks of this many bytes: when each last changed.
inline constexpr uint32_t kVramBlock = 256;
inline constexpr uint32_t kRomBase = 0xF0000;
inline constexpr uint32_t kBda = 0x400;

// Where the BIOS data area keeps what the machine keeps live there, and what
// is read from it (the terminal's last screen after a crash).
namespace bda {
inline constexpr uint32_t kShiftFlags = kBda + 0x17;
inline constexpr uint32_t kKeyboardHead = kBda + 0x1A, kKeyboardTail = kBda + 0x1C;
inline constexpr uint32_t kKeyboardStart = kBda + 0x80, kKeyboardEnd = kBda + 0x82;  // the buffer's bounds
inline constexpr uint32_t kVideoMode = kBda + 0x49;
inline constexpr uint32_t kColumns = kBda + 0x4A;       // a word
inline constexpr uint32_t kPageSize = kBda + 0x4C;      // a word
inline constexpr uint32_t kCursorPos = kBda + 0x50;     // column, then row, of page 0
inline constexpr uint32_t kCursorShape = kBda + 0x60;   // end line, then start line
inline constexpr uint32_t kActivePage = kBda + 0x62;
inline constexpr uint32_t kCrtcPort = kBda + 0x63;      // a word
inline constexpr uint32_t kModeSelect = kBda + 0x65;    // the mode-select register; bit 5: blink
inline constexpr uint32_t kColorSelect = kBda + 0x66;
inline constexpr uint32_t kTickCount = kBda + 0x6C;     // four bytes
inline constexpr uint32_t kRows = kBda + 0x84;          // rows less one
inline constexpr uint8_t kBlinkBit = 0x20;
}  // namespace bda

// Absolute address of segment:offset, no wrap at 1 MB.
constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return static_cast<uint32_t>(segment) * 16u + offset;
}

class Memory {
 public:
  explicit Memory(const Clock& clock);

  // What the CPU sees: absent regions read FF, the ROM ignores writes, the
  // video RAM is mirrored, the BIOS tick count is live.
  uint8_t Read(uint32_t address) const;
  void Write(uint32_t address, uint8_t value);
  uint8_t Read(uint16_t segment, uint16_t offset) const { return Read(Linear(segment, offset)); }
  void Write(uint16_t segment, uint16_t offset, uint8_t v) { Write(Linear(segment, offset), v); }

  // The 16 KB of video RAM, for the video adapter and the front-ends.
  uint8_t* Vram() { return &bytes_[kVramBase]; }
  const uint8_t* Vram() const { return &bytes_[kVramBase]; }
  // Bumped on every change to video RAM, so front-ends redraw only on change.
  uint64_t vram_generation() const { return vram_generation_; }
  // The generation at which the block (kVramBlock bytes) holding `offset`
  // last changed: a copy of video memory as it was at generation g need
  // take again only the blocks changed after g.
  uint64_t vram_block_generation(uint32_t offset) const { return block_generation_[offset / kVramBlock]; }
  // A change of video RAM: of all of it, or of `size` bytes from `offset`.
  void TouchVram() {
    ++vram_generation_;
    block_generation_.fill(vram_generation_);
  }
  void TouchVram(uint32_t offset, uint32_t size) {
    ++vram_generation_;
    for (uint32_t b = offset / kVramBlock; b <= (offset + size - 1) / kVramBlock && b < kVramSize / kVramBlock; ++b)
      block_generation_[b] = vram_generation_;
  }

  // Machine-internal access that bypasses the ROM's write protection.
  uint8_t* Raw() { return bytes_.get(); }
  const uint8_t* Raw() const { return bytes_.get(); }
  void Poke16(uint32_t address, uint16_t v) {
    bytes_[address] = static_cast<uint8_t>(v);
    bytes_[address + 1] = static_cast<uint8_t>(v >> 8);
  }
  uint16_t Peek16(uint32_t address) const {
    return static_cast<uint16_t>(bytes_[address] | (bytes_[address + 1] << 8));
  }

 private:
  uint32_t TicksNow() const;

  const Clock& clock_;
  // A program may write the tick count; it then counts on from the new value.
  uint32_t tick_adjust_ = 0;
  uint64_t vram_generation_ = 0;
  std::array<uint64_t, kVramSize / kVramBlock> block_generation_{};
  // From calloc: the system's zero pages, so that start-up does not clear
  // the whole megabyte by hand; a page costs only when first touched.
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace pc89

#include "platform/machine/keyboard.h"

#include "platform/machine/memory.h"

namespace pc89 {

namespace {
constexpr uint32_t kHead = 0x41A, kTail = 0x41C;
constexpr uint16_t kStart = 0x1E, kEnd = 0x3E;  // offsets in segment 0040
uint16_t NextSlot(uint16_t p) { return p + 2 >= kEnd ? kStart : static_cast<uint16_t>(p + 2); }
}  // namespace

Keyboard::Keyboard(Memory& memory) : memory_(memory) {
  memory_.Poke16(kHead, kStart);
  memory_.Poke16(kTail, kStart);
  memory_.Poke16(0x480, kStart);
  memory_.Poke16(0x482, kEnd);
}

bool Keyboard::BufferEmpty() const { return memory_.Peek16(kHead) == memory_.Peek16(kTail); }
bool Keyboard::BufferFull() const { return NextSlot(memory_.Peek16(kTail)) == memory_.Peek16(kHead); }

void Keyboard::Type(Key k) {
  queue_.push_back(k);
  TopUp();
}

void Keyboard::TopUp() {
  while (!queue_.empty() && !BufferFull()) {
    const uint16_t tail = memory_.Peek16(kTail);
    const Key k = queue_.front();
    queue_.pop_front();
    memory_.Poke16(0x400 + tail, static_cast<uint16_t>(k.ch | (k.scan << 8)));
    memory_.Poke16(kTail, NextSlot(tail));
  }
}

bool Keyboard::Peek(Key& k) {
  TopUp();
  if (BufferEmpty()) return false;
  const uint16_t w = memory_.Peek16(0x400 + memory_.Peek16(kHead));
  k = Key{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
  return true;
}

Key Keyboard::Take() {
  Key k;
  if (!Peek(k)) return k;
  memory_.Poke16(kHead, NextSlot(memory_.Peek16(kHead)));
  TopUp();
  return k;
}

void Keyboard::Flush() {
  queue_.clear();
  memory_.Poke16(kHead, memory_.Peek16(kTail));
}

}  // namespace pc89

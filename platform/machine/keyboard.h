// The BIOS keyboard: the 15-key type-ahead buffer in the BIOS data area
// (0040:001A head, 0040:001C tail, 0040:001E..003D the ring), as int 16h
// functions 0 and 1 see it. Front-ends queue every key here; none is lost,
// the queue tops the BIOS buffer up as the program reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc89 {

class Memory;

struct Key {
  uint8_t ch = 0;    // character code, 0 for an extended key
  uint8_t scan = 0;  // scan code
  bool operator==(const Key&) const = default;
};

class Keyboard {
 public:
  explicit Keyboard(Memory& memory);

  // A key from the front-end; it reaches the BIOS buffer as soon as there is room.
  void Type(Key k);
  // Keys in the BIOS buffer and queued behind it.
  bool HasKey() const { return !BufferEmpty() || !queue_.empty(); }
  bool BufferEmpty() const;
  size_t queued() const { return queue_.size(); }
  // The next key without removing it (int 16h function 1).
  bool Peek(Key& k);
  // Removes and returns the next key (int 16h function 0); HasKey() must hold.
  Key Take();
  // Ctrl-Break empties the buffer, as the BIOS does.
  void Flush();

 private:
  void TopUp();
  bool BufferFull() const;

  Memory& memory_;
  std::deque<Key> queue_;
};

}  // namespace pc89

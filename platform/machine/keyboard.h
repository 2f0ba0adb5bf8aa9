// The BIOS keyboard: the 15-key type-ahead buffer in the BIOS data area
// (0040:001A head, 0040:001C tail, 0040:001E..003D the ring), as int 16h
// functions 0 and 1 see it. None is lost: keys beyond 15 queue behind it and
// top it up as the program reads.
//
// Keys pressed on a host, and the keys of a timed script, go in only at the
// program's own places, so that a key stamped T reaches the program at the
// same point of it in every front-end: keys where the program looks at the
// keyboard (int 16h) or waits, Ctrl-Break there and wherever it works. A key
// goes in at the first such place at or after its time; a key pressed on a
// host is due just after the last place that has passed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace pc89 {

class Clock;
class Memory;

struct Key {
  uint8_t ch = 0;    // character code, 0 for an extended key
  uint8_t scan = 0;  // scan code
  bool operator==(const Key&) const = default;
};

// A key or Ctrl-Break on its way to the program, or gone in: `time` is when
// it is due, or when it went in.
struct KeyEvent {
  enum Kind { kKey, kBreak } kind = kKey;
  Key key;
  int64_t time = 0;
};

class Keyboard {
 public:
  Keyboard(Memory& memory, const Clock& clock);

  // A key straight into the type-ahead, now, wherever the program is: what a
  // hand-written key script types, and the tests.
  void Type(Key k);
  // A key or Ctrl-Break pressed on the host: it goes in at the next place of
  // the program after the last one that has passed.
  void Press(Key k);
  void PressBreak();
  // Ctrl-Break straight away, as Type types a key: only told to the
  // listener, since the machine acts on it (Machine::TypeBreak).
  void TypeBreak() const;
  // Where a timed script's keys come from: asked for the next one whenever
  // none is on its way. Each event's time is when it is due.
  void SetSource(std::function<bool(KeyEvent&)> next) { source_ = std::move(next); }
  // The source gives no more, and what it gave that is still on its way is
  // dropped (a recording being played, taken over by the user).
  void StopSource();
  // Told of every key and Ctrl-Break as it goes in, at the time it does.
  void SetListener(std::function<void(const KeyEvent&)> listener) { listener_ = std::move(listener); }

  // A place of the program: the keys due by now go in where `keys` (it looks
  // at the keyboard or waits), and Ctrl-Break wherever. True when a Ctrl-Break
  // went in: the machine's to act on.
  bool Admit(bool keys);
  // When the next key (where `keys`) or Ctrl-Break on its way is due;
  // kForever when none is.
  int64_t NextDue(bool keys);
  // Something is still on its way, or will come from the source.
  bool Arriving();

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
  void Enter(Key k);
  void TopUp();
  bool BufferFull() const;
  // Takes the source's next event when nothing is on its way.
  void Refill();
  void Tell(KeyEvent::Kind kind, Key k, int64_t time) const;

  Memory& memory_;
  const Clock& clock_;
  std::deque<Key> queue_;            // gone in, behind a full BIOS buffer
  std::deque<KeyEvent> arriving_;    // keys on their way, in order
  int64_t break_due_ = -1;           // a Ctrl-Break on its way, or -1
  // The last places that have passed: host keys are due after them.
  int64_t last_key_place_ = -1, last_break_place_ = -1;
  bool source_done_ = false;
  // The source's last event is still on its way: the first of arriving_,
  // or the Ctrl-Break due.
  enum class FromSource { kNone, kKey, kBreak } from_source_ = FromSource::kNone;
  std::function<bool(KeyEvent&)> source_;
  std::function<void(const KeyEvent&)> listener_;
};

}  // namespace pc89

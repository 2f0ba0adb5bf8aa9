/*
 * Carries keys to the program in three stages: arriving_ holds dated events, queue_ holds keys
 * that have gone in but found no room, and the ring in emulated memory holds what the program
 * reads. Admit moves due events out of arriving_, Enter and TopUp move them on into the ring, and
 * Peek and Take read from it. Ctrl-Break skips the ring and is kept as a due time, with -1 for
 * none.
 */
#include "platform/machine/keyboard.h"

#include <algorithm>

#include "platform/machine/clock.h"
#include "platform/machine/memory.h"

namespace pc89 {

namespace {
constexpr uint32_t kHead = bda::kKeyboardHead, kTail = bda::kKeyboardTail;
constexpr uint16_t kStart = 0x1E, kEnd = 0x3E;  // offsets in segment 0040
// Wraps at the end: after 0x3C comes 0x1E, since 0x3C + 2 reaches kEnd.
uint16_t NextSlot(uint16_t p) { return p + 2 >= kEnd ? kStart : static_cast<uint16_t>(p + 2); }
}  // namespace

Keyboard::Keyboard(Memory& memory, const Clock& clock) : memory_(memory), clock_(clock) {
  memory_.Poke16(kHead, kStart);
  memory_.Poke16(kTail, kStart);
  memory_.Poke16(bda::kKeyboardStart, kStart);
  memory_.Poke16(bda::kKeyboardEnd, kEnd);
}

bool Keyboard::BufferEmpty() const { return memory_.Peek16(kHead) == memory_.Peek16(kTail); }
// Equal head and tail mean empty, so one of the 16 slots stays unused and the ring is full at 15
// keys.
bool Keyboard::BufferFull() const { return NextSlot(memory_.Peek16(kTail)) == memory_.Peek16(kHead); }

void Keyboard::Type(Key k) {
  Enter(k);
  Tell(KeyEvent::kKey, k, clock_.Now());
}

void Keyboard::Press(Key k) { arriving_.push_back({KeyEvent::kKey, k, last_key_place_ + 1}); }

void Keyboard::PressBreak() {
  if (break_due_ < 0) break_due_ = last_break_place_ + 1;
}

void Keyboard::TypeBreak() const { Tell(KeyEvent::kBreak, {}, clock_.Now()); }

bool Keyboard::Admit(bool keys) {
  const int64_t now = clock_.Now();
  // Recorded even when nothing goes in, so that a later Press is dated just after this place.
  last_break_place_ = now;
  if (keys) last_key_place_ = now;
  for (;;) {
    // Asked again on each pass, so several source keys due by now all go in at this one place.
    Refill();
    if (break_due_ >= 0 && break_due_ <= now) {
      // The program ends at a Ctrl-Break: what is still on its way never reaches it.
      break_due_ = -1;
      if (from_source_ == FromSource::kBreak) from_source_ = FromSource::kNone;
      Tell(KeyEvent::kBreak, {}, now);
      return true;
    }
    if (!keys || arriving_.empty() || arriving_.front().time > now) return false;
    const Key k = arriving_.front().key;
    arriving_.pop_front();
    if (from_source_ == FromSource::kKey) from_source_ = FromSource::kNone;
    Enter(k);
    Tell(KeyEvent::kKey, k, now);
  }
}

int64_t Keyboard::NextDue(bool keys) {
  Refill();
  int64_t due = break_due_ >= 0 ? break_due_ : kForever;
  if (keys && !arriving_.empty()) due = std::min(due, arriving_.front().time);
  return due;
}

bool Keyboard::Arriving() {
  Refill();
  return break_due_ >= 0 || !arriving_.empty();
}

void Keyboard::Refill() {
  if (!source_ || source_done_ || !arriving_.empty() || break_due_ >= 0) return;
  KeyEvent e;
  if (!source_(e)) {
    source_done_ = true;
    return;
  }
  if (e.kind == KeyEvent::kBreak) {
    // A negative time would read as no Ctrl-Break at all.
    break_due_ = std::max<int64_t>(e.time, 0);
    from_source_ = FromSource::kBreak;
  } else {
    arriving_.push_back(e);
    from_source_ = FromSource::kKey;
  }
}

void Keyboard::StopSource() {
  // A source's event is only ever taken with nothing else on its way, so it
  // is the first of them.
  if (from_source_ == FromSource::kKey) arriving_.pop_front();
  if (from_source_ == FromSource::kBreak) break_due_ = -1;
  from_source_ = FromSource::kNone;
  source_ = nullptr;
  source_done_ = true;
}

void Keyboard::Tell(KeyEvent::Kind kind, Key k, int64_t time) const {
  if (listener_) listener_({kind, k, time});
}

void Keyboard::Enter(Key k) {
  queue_.push_back(k);
  TopUp();
}

void Keyboard::TopUp() {
  while (!queue_.empty() && !BufferFull()) {
    const uint16_t tail = memory_.Peek16(kTail);
    const Key k = queue_.front();
    queue_.pop_front();
    // Character in the low byte, scan code in the high: Enter, 13 and 28, is stored as 0x1C0D.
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
  // Emptied along with the ring, or the next TopUp would bring the waiting keys back.
  queue_.clear();
  memory_.Poke16(kHead, memory_.Peek16(kTail));
}

}  // namespace pc89

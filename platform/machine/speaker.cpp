#include "platform/machine/speaker.h"

namespace pc89 {

void Speaker::On(int64_t time_us, uint32_t hz) {
  if (hz == 0) return Off(time_us);
  // Below 19 Hz the divisor no longer fits the timer's 16 bits.
  uint32_t divisor = kPitHz / hz;
  if (divisor > 0xFFFF) divisor = 0xFFFF;
  if (divisor == 0) divisor = 1;
  Change(ToneChange{time_us, hz, static_cast<uint16_t>(divisor)});
}

void Speaker::Off(int64_t time_us) { Change(ToneChange{time_us, 0, 0}); }

void Speaker::Change(const ToneChange& c) {
  if (c.hz == current_.hz && c.divisor == current_.divisor) return;
  current_ = c;
  if (listener_) listener_(c);
}

}  // namespace pc89

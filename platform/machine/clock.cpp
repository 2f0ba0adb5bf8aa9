#include "platform/machine/clock.h"

#include <algorithm>
#include <cmath>

namespace pc89 {

namespace {
constexpr uint64_t kTicksPerDay = 0x1800B0;
}

void Clock::CrossMark(int64_t to) {
  const int64_t at = mark_;
  mark_ = kForever;
  if (on_mark_) on_mark_(at, to);
}

void Clock::FollowHost(std::function<int64_t()> host_us, double speed) {
  host_us_ = std::move(host_us);
  speed_ = speed > 0 ? speed : 1.0;
  host_origin_ = host_us_() - static_cast<int64_t>(std::floor(static_cast<double>(now_) / speed_));
}

int64_t Clock::HostTimeAt(int64_t t) const {
  if (t == kForever) return kForever;
  if (speed_ == 1.0) return host_origin_ + t;
  return host_origin_ + static_cast<int64_t>(std::ceil(static_cast<double>(t) / speed_));
}

int64_t Clock::LeadUs() const {
  if (IsVirtual()) return 0;
  return HostTimeAt(now_) - host_us_();
}

bool Clock::CatchUp(int64_t deadline) {
  if (IsVirtual()) return now_ >= deadline;
  const int64_t host = host_us_();
  if (deadline != kForever && host >= HostTimeAt(deadline)) {
    AdvanceTo(deadline);
    return true;
  }
  const double reached = static_cast<double>(host - host_origin_) * speed_;
  if (reached > static_cast<double>(now_)) AdvanceTo(std::min(deadline - 1, static_cast<int64_t>(reached)));
  return false;
}

void Clock::ForgiveLag(int64_t most_us) {
  if (IsVirtual()) return;
  const int64_t lag = -LeadUs();
  if (lag > most_us) host_origin_ += lag - most_us;
}

uint32_t Clock::Ticks() const {
  constexpr uint64_t kDayUs = 86400ull * 1000000ull;
  const uint64_t us = static_cast<uint64_t>(day_start_us_ + Now()) % kDayUs;
  // 1193182 / 65536 ticks a second; a day's microseconds times 1193182 fits in 64 bits.
  const uint64_t ticks = us * 1193182ull / (65536ull * 1000000ull);
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

}  // namespace pc89

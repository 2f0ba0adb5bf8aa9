#include "platform/machine/clock.h"

namespace pc89 {

namespace {
constexpr uint64_t kTicksPerDay = 0x1800B0;
}

int64_t Clock::Now() const {
  if (!host_us_) return virtual_now_;
  return static_cast<int64_t>(static_cast<double>(host_us_() - host_origin_) * speed_);
}

void Clock::AdvanceTo(int64_t t) {
  if (t > virtual_now_) virtual_now_ = t;
}

void Clock::FollowHost(std::function<int64_t()> host_us, double speed) {
  host_us_ = std::move(host_us);
  speed_ = speed > 0 ? speed : 1.0;
  host_origin_ = host_us_();
}

int64_t Clock::HostTimeAt(int64_t t) const {
  if (t == kForever) return kForever;
  return host_origin_ + static_cast<int64_t>(static_cast<double>(t) / speed_);
}

uint32_t Clock::Ticks() const {
  constexpr uint64_t kDayUs = 86400ull * 1000000ull;
  const uint64_t us = static_cast<uint64_t>(day_start_us_ + Now()) % kDayUs;
  // 1193182 / 65536 ticks a second; a day's microseconds times 1193182 fits in 64 bits.
  const uint64_t ticks = us * 1193182ull / (65536ull * 1000000ull);
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

}  // namespace pc89

/*
 * Keeps emulated time and ties it to the host clock by one origin, so converting between them
 * takes an offset and the speed. CatchUp moves time towards a wait's deadline through AdvanceTo,
 * which also notices marks, holds and the end of a skip. Holds and skips note their host start in
 * held_host_, where 0 means none, and Anchor uses it to set the origin afresh.
 */
#include "platform/machine/clock.h"

#include <algorithm>
#include <cmath>

namespace pc89 {

namespace {
constexpr uint64_t kTicksPerDay = 0x1800B0;
}

void Clock::CrossMark(int64_t to) {
  const int64_t at = mark_;
  // Cleared before the call, so that a mark set by the handler survives.
  mark_ = kForever;
  if (on_mark_) on_mark_(at, to);
}

void Clock::Anchor() {
  if (!host_us_) return;
  const int64_t host = host_us_();
  // Play time goes on from the host time the last anchor's would have
  // reached: a hold or a skip adds what the host spent in it.
  play_base_ = PlayUs(now_) + (held_host_ ? host - held_host_ : 0);
  play_from_ = now_;
  held_host_ = 0;
  // At speed 2, with now_ at 3000000 and the host at 10000000, the origin becomes 8500000.
  host_origin_ = host - static_cast<int64_t>(std::floor(static_cast<double>(now_) / speed_));
}

void Clock::SetSpeed(double speed) {
  if (speed <= 0 || speed == speed_) return;
  // Must be worked out at the old speed, before speed_ changes, or play time would jump.
  play_base_ = PlayUs(now_);
  play_from_ = now_;
  speed_ = speed;
  // During a hold or skip the origin waits for the Anchor that ends it.
  if (!held() && !skipping()) Anchor();
}

void Clock::HoldAt(int64_t t) {
  const bool was_held = held();
  hold_at_ = std::max(t, now_);
  if (held() && !held_host_ && host_us_) held_host_ = host_us_();
  if (!was_held && held() && on_hold_) on_hold_(true);
}

void Clock::Release() {
  if (hold_at_ == kForever) return;
  const bool was_held = held();
  hold_at_ = kForever;
  if (!was_held) return;
  // Comes before the handler, which then finds play time already moved on by the hold.
  Anchor();
  if (on_hold_) on_hold_(false);
}

void Clock::SkipTo(int64_t t) {
  if (t <= now_ || !host_us_) return;
  if (!held_host_) held_host_ = host_us_();
  skip_to_ = t;
}

void Clock::SkipAhead(int64_t t) { AdvanceTo(std::min(t, skip_to_)); }

int64_t Clock::PlayUs(int64_t t) const {
  const int64_t since = t - play_from_;
  return play_base_ + (speed_ == 1.0 ? since : std::llround(static_cast<double>(since) / speed_));
}

void Clock::FollowHost(std::function<int64_t()> host_us, double speed) {
  host_us_ = std::move(host_us);
  speed_ = speed > 0 ? speed : 1.0;
  host_origin_ = host_us_() - static_cast<int64_t>(std::floor(static_cast<double>(now_) / speed_));
}

int64_t Clock::HostTimeAt(int64_t t) const {
  if (t == kForever) return kForever;
  if (skipping()) return held_host_;  // what a skip passes is due at once
  if (speed_ == 1.0) return host_origin_ + t;
  return host_origin_ + static_cast<int64_t>(std::ceil(static_cast<double>(t) / speed_));
}

int64_t Clock::LeadUs() const {
  if (IsVirtual()) return 0;
  // Held, the program is always ahead: its work waits for the release.
  if (held()) return kForever / 2;
  return HostTimeAt(now_) - host_us_();
}

bool Clock::CatchUp(int64_t deadline) {
  if (IsVirtual()) return now_ >= deadline;
  if (held()) return false;
  const int64_t host = host_us_();
  // A deadline beyond the hold is not reached here; time stops at hold_at_ below.
  if (deadline != kForever && deadline <= hold_at_ && host >= HostTimeAt(deadline)) {
    AdvanceTo(deadline);
    return true;
  }
  const double reached = static_cast<double>(host - host_origin_) * speed_;
  if (reached > static_cast<double>(now_))
    AdvanceTo(std::min({deadline - 1, static_cast<int64_t>(reached), hold_at_}));
  if (held() && !held_host_) held_host_ = host;
  return false;
}

void Clock::ForgiveLag(int64_t most_us) {
  if (IsVirtual() || held()) return;
  const int64_t lag = -LeadUs();
  // With a lag of 50000 and 20000 allowed, the origin moves 30000 later, leaving a lag of 20000.
  if (lag > most_us) host_origin_ += lag - most_us;
}

uint32_t Clock::Ticks() const {
  constexpr uint64_t kDayUs = 86400ull * 1000000ull;
  // Reduced to one day first, so a run past midnight starts again from 0; one hour after midnight
  // gives 65543 ticks.
  const uint64_t us = static_cast<uint64_t>(day_start_us_ + Now()) % kDayUs;
  // 1193182 / 65536 ticks a second; a day's microseconds times 1193182 fits in 64 bits.
  const uint64_t ticks = us * 1193182ull / (65536ull * 1000000ull);
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

}  // namespace pc89

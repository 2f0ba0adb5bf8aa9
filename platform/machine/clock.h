// Emulated time. Headless runs use virtual time that only waits and work move
// forward; real-time front-ends follow the host's monotonic clock, scaled by
// --speed. The host clock is handed in as a function so that the machine
// itself never reads the host.
#pragma once
#include <cstdint>
#include <functional>

namespace pc89 {

inline constexpr int64_t kForever = INT64_MAX;

class Clock {
 public:
  // Microseconds of emulated time since the machine started.
  int64_t Now() const;
  bool IsVirtual() const { return !host_us_; }

  // Virtual time only: move time forward (never back).
  void AdvanceTo(int64_t t);
  void Advance(int64_t dt) { AdvanceTo(virtual_now_ + dt); }

  // Follow the host clock (microseconds, monotonic) at `speed` times real time.
  void FollowHost(std::function<int64_t()> host_us, double speed);
  double speed() const { return speed_; }
  // Host time at which emulated time `t` is reached (real-time mode).
  int64_t HostTimeAt(int64_t t) const;

  // Time of day at start, in microseconds since midnight (BIOS tick count).
  void SetStartOfDay(int64_t us_since_midnight) { day_start_us_ = us_since_midnight; }
  // BIOS timer ticks since midnight, 1193182/65536 Hz, wrapping after 24 hours.
  uint32_t Ticks() const;

 private:
  int64_t virtual_now_ = 0;
  std::function<int64_t()> host_us_;
  int64_t host_origin_ = 0;
  double speed_ = 1.0;
  int64_t day_start_us_ = 0;
};

}  // namespace pc89

// Emulated time: the program's own, in every front-end. It moves only by the
// cost of the program's work and by its waits. A real-time front-end also
// hands in the host's clock (as a function, so that the machine itself never
// reads the host): emulated time is then kept from running ahead of the host
// clock times --speed, and during a wait it follows the host clock up to the
// wait's deadline (docs/platform.md, "Time and pace").
#pragma once
#include <cstdint>
#include <functional>

namespace pc89 {

inline constexpr int64_t kForever = INT64_MAX;

class Clock {
 public:
  // Microseconds of emulated time since the machine started.
  int64_t Now() const { return now_; }
  // No host clock (headless runs, and the tests), or a skip under way.
  bool IsVirtual() const { return !host_us_ || skipping(); }

  // Moves emulated time forward (never back).
  void AdvanceTo(int64_t t) {
    if (t <= now_) return;
    if (t >= mark_) CrossMark(t);
    const bool was_skipping = skipping(), was_held = held();
    now_ = t;
    if (was_skipping && !skipping()) Anchor();
    if (!was_held && held() && on_hold_) on_hold_(true);
  }
  void Advance(int64_t dt) { AdvanceTo(now_ + dt); }

  // A time to be told of: `on_mark(at, to)` is called once as emulated time
  // is about to move from before the mark `at` to `to`, while the machine
  // still holds its state of the time before (the live presenter takes its
  // pictures so). The handler may set the next mark; none is set meanwhile.
  void SetMarkHandler(std::function<void(int64_t at, int64_t to)> on_mark) { on_mark_ = std::move(on_mark); }
  void SetMark(int64_t at) { mark_ = at; }
  int64_t mark() const { return mark_; }

  // Real time: follow the host clock (microseconds, monotonic) at `speed`
  // times real time, from now on.
  void FollowHost(std::function<int64_t()> host_us, double speed);
  double speed() const { return speed_; }

  // What a player of a recording does to real time (platform/frontends/
  // player.h); each goes on from now, at the host's time now.
  // Another speed.
  void SetSpeed(double speed);
  // Held: emulated time stands still once it reaches `t` (now: at once);
  // waits sleep until the host's input, and work waits for the release.
  void HoldAt(int64_t t);
  void Release();
  // Told as a hold begins (true: emulated time stands still from now) and
  // as it is released (false: play time has gone on by the hold), so that
  // the live sound can fall silent through it.
  void SetHoldHandler(std::function<void(bool held)> on_hold) { on_hold_ = std::move(on_hold); }
  bool held() const { return now_ >= hold_at_; }
  int64_t hold_at() const { return hold_at_; }
  // Runs on virtual time up to `t` (waits end at once, work is not paced,
  // and the tones of the way sound together), then follows the host again.
  void SkipTo(int64_t t);
  bool skipping() const { return now_ < skip_to_; }
  // A skip's wait: moves to `t` or to where the skip ends, if sooner.
  void SkipAhead(int64_t t);
  // When a tone of emulated time `t` plays, in microseconds from the start:
  // t / speed, continued across the changes of speed, holds and skips.
  int64_t PlayUs(int64_t t) const;
  // Host time at which emulated time `t` is due (real time), rounded up.
  int64_t HostTimeAt(int64_t t) const;
  // Real time: host microseconds by which emulated time is ahead of the
  // host clock (negative: behind). Virtual: 0.
  int64_t LeadUs() const;
  // One look of a wait whose deadline is `deadline`: in real time, emulated
  // time moves up to the host's, never past the deadline. True once the
  // deadline has come: in real time, once the host clock has reached it.
  bool CatchUp(int64_t deadline);
  // Real time: of a lag behind the host clock, what goes beyond `most_us`
  // (host microseconds) is given up, so that waits never race to make up a
  // process that was stopped or a host that stalled.
  void ForgiveLag(int64_t most_us);

  // Time of day at start, in microseconds since midnight (BIOS tick count).
  void SetStartOfDay(int64_t us_since_midnight) { day_start_us_ = us_since_midnight; }
  int64_t start_of_day() const { return day_start_us_; }
  // BIOS timer ticks since midnight, 1193182/65536 Hz, wrapping after 24 hours.
  uint32_t Ticks() const;

 private:
  int64_t now_ = 0;
  std::function<int64_t()> host_us_;
  int64_t host_origin_ = 0;  // the host time at which emulated time 0 was due
  double speed_ = 1.0;
  int64_t day_start_us_ = 0;
  int64_t hold_at_ = kForever, skip_to_ = 0;
  int64_t held_host_ = 0;  // the host time at which the hold or skip began
  // PlayUs: the play time and the emulated time it was counted from.
  int64_t play_base_ = 0, play_from_ = 0;
  // Follows the host from now, at the host's time now.
  void Anchor();
  int64_t mark_ = kForever;
  std::function<void(int64_t, int64_t)> on_mark_;
  std::function<void(bool)> on_hold_;

  void CrossMark(int64_t to);
};

}  // namespace pc89

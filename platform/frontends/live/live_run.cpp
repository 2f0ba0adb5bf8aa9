/*
 * Ties the machine's clock to the host's and works out when a picture has to be drawn. Start comes
 * before everything else, as it sets the host clock the rest is timed by. PlanWake brings the
 * program's deadline to host time, so that it can be compared with the next frame and the
 * front-end's timer.
 */
#include "platform/frontends/live/live_run.h"

#include <algorithm>

#include "platform/host/host_clock.h"
#include "platform/stops/stops.h"

namespace pc89 {

void LiveRun::Start(Machine& m, const LiveRunOptions& options) {
  host_us_ = options.host_us ? options.host_us : HostMonotonicUs;
  caught_signal_ = options.caught_signal;
  m.clock.FollowHost(host_us_, options.speed);
  // With a clock of the caller's own, the start of day is left alone and does not depend on when
  // the run is made.
  if (!options.host_us) m.clock.SetStartOfDay(HostMicrosSinceMidnight());
  presenter_.SetPeriod(options.display_period_us);
  presenter_.Attach(m);
  watch_ = ScreenWatch(options.blinks_cursor);
  watch_.Start(host_us_());
}

void LiveRun::End() {
  presenter_.ShowNow();
  presenter_.Detach();
}

bool LiveRun::TakeStop(Machine& m) const {
  // A stop already requested is kept: the signal is not even asked for then.
  if (!m.stop && caught_signal_)
    if (const int sig = caught_signal_()) m.RequestStop(stops::FatalSignal(sig));
  return m.stop.has_value();
}

bool LiveRun::FrameDue(int64_t now) const {
  return presenter_.NextDue() <= now || watch_.Changed(presenter_.shown(), now);
}

RasterPhase LiveRun::TakeFrame(int64_t now) {
  // Present goes first, so that the phases are those of the new picture.
  presenter_.Present(now);
  return watch_.Show(presenter_.shown(), now);
}

int64_t LiveRun::NextFrame(int64_t now) const {
  const Machine& shown = presenter_.shown();
  if (watch_.Changed(shown, now)) return now;
  return std::min(presenter_.NextDue(), watch_.NextPhaseChange(shown, now));
}

int64_t LiveRun::PlanWake(const Machine& m, int64_t deadline, int64_t own, int64_t now, bool frames) const {
  // A microsecond past the deadline's host time, so that the clock has
  // surely reached it on waking.
  const int64_t due = deadline == kForever ? kForever : m.clock.HostTimeAt(deadline) + 1;
  return std::min({due, frames ? NextFrame(now) : kForever, own});
}

}  // namespace pc89

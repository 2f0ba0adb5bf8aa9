// What every live front-end (terminal, window, page) does alike, once: the
// real-time start, the stop source, the presenter that shows each picture at
// its own time, the blinks, and the plan of the next wake-up. A front-end
// only waits on its own descriptors until LiveRun's deadline, draws the
// picture LiveRun hands it, plays samples and reads keys.
#pragma once
#include <cstdint>

#include "platform/machine/machine.h"
#include "platform/render/presenter.h"
#include "platform/render/raster.h"
#include "platform/render/screen_watch.h"

namespace pc89 {

struct LiveRunOptions {
  double speed = 1.0;           // emulated time runs this many times as fast
  int64_t display_period_us = Presenter::kDisplayPeriodUs;  // how often a new picture may show
  bool blinks_cursor = true;    // the front-end draws the cursor's blink (a terminal's own blinks by itself)
  // The host's stop source: the fatal signal caught so far, 0 for none.
  int (*caught_signal)() = nullptr;
  // The host's clock, in microseconds; the monotonic clock unless a test
  // gives its own.
  int64_t (*host_us)() = nullptr;
};

class LiveRun {
 public:
  // Emulated time follows the host clock from now on, the BIOS's time of
  // day is the host's, and the presenter shows the machine's picture.
  void Start(Machine& m, const LiveRunOptions& options);
  // The run's end: what is shown becomes the picture as it stands, and the
  // presenter lets go of the machine.
  void End();

  int64_t Now() const { return host_us_(); }

  // The stop source, looked at once a turn: a fatal signal the host caught
  // becomes the run's stop request. True when the run is to stop.
  bool TakeStop(Machine& m) const;

  // Whether a frame is due at host time `now`: a picture came due, or a
  // blink phase of what is shown changed.
  bool FrameDue(int64_t now) const;
  // The frame at `now` is being drawn: takes the picture due and returns
  // the blink phases to draw it with. Draw from picture().
  RasterPhase TakeFrame(int64_t now);
  // The picture to draw: the machine's as it was at the tick last due.
  const Machine& picture() const { return presenter_.shown(); }
  // Shows the picture as it stands now, whatever waits (the last screen).
  void ShowNow() { presenter_.ShowNow(); }

  // When the picture next needs the host: the next picture due or the next
  // blink, after `now`; kForever when nothing will change by itself.
  int64_t NextFrame(int64_t now) const;
  // The plan of the next wake-up: the earliest of the program's `deadline`
  // (emulated), the next frame (unless `frames` is false: the front-end
  // holds its frames back for now) and the front-end's own next timer (host).
  int64_t PlanWake(const Machine& m, int64_t deadline, int64_t own, int64_t now, bool frames = true) const;

  const Presenter& presenter() const { return presenter_; }

 private:
  Presenter presenter_;
  ScreenWatch watch_;
  int (*caught_signal_)() = nullptr;
  int64_t (*host_us_)() = nullptr;
};

}  // namespace pc89

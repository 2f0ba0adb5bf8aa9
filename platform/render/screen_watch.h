// What changed on the screen since the frame a front-end last showed: video
// memory, the video registers, the turtle marker, and the phases of the
// cursor's and the characters' blink, with the time the next phase changes.
// Every front-end that shows the screen asks it, so that each draws only on a
// change and sleeps until the next blink it shows.
#pragma once
#include <cstdint>

#include "platform/machine/video.h"
#include "platform/render/raster.h"

namespace pc89 {

class Machine;

class ScreenWatch {
 public:
  // `blinks_cursor`: the front-end shows the cursor's blink itself (a
  // terminal's own cursor blinks by itself).
  explicit ScreenWatch(bool blinks_cursor = true) : blinks_cursor_(blinks_cursor) {}

  // The blinks count from `t0`, in the front-end's microseconds.
  void Start(int64_t t0) {
    t0_ = t0;
    steady_until_ = 0;
  }
  // The phases at time `t`, as far as they show: a blink with nothing to
  // blink counts as on, so it never asks for a frame.
  RasterPhase PhaseAt(const Machine& m, int64_t t) const;
  // Whether the frame at `t` differs from the one last shown.
  bool Changed(const Machine& m, int64_t t) const;
  // The frame at `t` is being shown: remembers what it shows and returns
  // its phases, to draw it with.
  RasterPhase Show(const Machine& m, int64_t t);
  // When a phase that shows next changes after `t`; kForever when nothing
  // blinks.
  int64_t NextPhaseChange(const Machine& m, int64_t t) const;

 private:
  // Whether a character blinks: the machine's answer scans the screen, so
  // it is kept until video memory or the registers change.
  bool Blinks(const Machine& m) const;

  bool blinks_cursor_;
  int64_t t0_ = 0;
  bool shown_ = false;
  uint64_t vram_ = 0, video_ = 0;
  TurtleMarker marker_;
  RasterPhase phase_;
  // From the frame shown until the next phase change, the phases are those
  // shown while nothing else changes: no need to work them out.
  int64_t shown_at_ = 0, steady_until_ = 0;
  mutable bool blinks_ = false;
  mutable uint64_t blinks_vram_ = ~0ull, blinks_video_ = ~0ull;
};

}  // namespace pc89

/*
 * Decides whether a front-end must redraw by comparing the machine with a record of the last frame
 * shown. Changed only compares; Show takes the new record and returns the phases to draw with, so
 * a change keeps being reported until Show is called. Both work out phases from the time since
 * Start.
 */
#include "platform/render/screen_watch.h"

#include "platform/machine/machine.h"

namespace pc89 {

RasterPhase ScreenWatch::PhaseAt(const Machine& m, int64_t t) const {
  RasterPhase p;
  const int64_t since = t - t0_;
  if (blinks_cursor_ && m.video.cursor_visible()) p.cursor_on = (since / kCursorBlinkUs) % 2 == 0;
  if (Blinks(m)) p.blink_on = (since / kCharBlinkUs) % 2 == 0;
  return p;
}

bool ScreenWatch::Changed(const Machine& m, int64_t t) const {
  if (!shown_) return true;
  if (m.memory.vram_generation() != vram_ || m.video.generation() != video_ || !(m.video.marker() == marker_))
    return true;
  // Reached only with memory, registers and marker unchanged, so the recorded phases still hold; a
  // time before shown_at_ is worked out afresh.
  if (t >= shown_at_ && t < steady_until_) return false;
  const RasterPhase p = PhaseAt(m, t);
  return p.blink_on != phase_.blink_on || p.cursor_on != phase_.cursor_on;
}

RasterPhase ScreenWatch::Show(const Machine& m, int64_t t) {
  shown_ = true;
  vram_ = m.memory.vram_generation();
  video_ = m.video.generation();
  marker_ = m.video.marker();
  phase_ = PhaseAt(m, t);
  shown_at_ = t;
  steady_until_ = NextPhaseChange(m, t);
  return phase_;
}

bool ScreenWatch::Blinks(const Machine& m) const {
  if (m.memory.vram_generation() != blinks_vram_ || m.video.generation() != blinks_video_) {
    blinks_ = m.video.any_blinking();
    blinks_vram_ = m.memory.vram_generation();
    blinks_video_ = m.video.generation();
  }
  return blinks_;
}

int64_t ScreenWatch::NextPhaseChange(const Machine& m, int64_t t) const {
  // The cursor's blink is twice as fast, and every change of the
  // characters' blink falls on one of its own.
  int64_t period = 0;
  if (blinks_cursor_ && m.video.cursor_visible())
    period = kCursorBlinkUs;
  else if (Blinks(m))
    period = kCharBlinkUs;
  if (period == 0) return kForever;
  // Strictly after `t`: 2.5 periods past t0_ gives t0_ + 3 periods, and exactly 3 gives 4.
  return t0_ + ((t - t0_) / period + 1) * period;
}

}  // namespace pc89

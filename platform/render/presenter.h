// Shows each picture at its own time. A live program runs ahead of the host
// by up to its pace's lead, so what it draws now is due later. The presenter
// takes the picture as it stands at each tick of the display period on the
// emulated clock (only when something changed), stamped with the host time
// at which that tick is due, into a short ring; the front-end shows the
// latest one due. Changes are merged only within one period, and none is
// shown later than one period after its own time while the host keeps up,
// however far ahead the program runs. Front-ends draw from shown(), a
// machine that holds only the picture.
#pragma once
#include <deque>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine/machine.h"

namespace pc89 {

class Presenter {
 public:
  // The CGA's display: 60 frames a second.
  static constexpr int64_t kDisplayPeriodUs = 1'000'000 / 60;
  // Pictures taken and not yet due; beyond, the oldest goes. The pace's
  // lead and the longest single piece of work (a bell) need about ten.
  static constexpr size_t kRing = 16;

  explicit Presenter(int64_t period_us = kDisplayPeriodUs);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // How often a new picture may show (before Attach).
  void SetPeriod(int64_t period_us) { period_us_ = period_us; }
  // Starts taking `m`'s pictures on its clock's ticks (one display period
  // of host time at the clock's speed, as it goes), and shows its picture
  // as it stands.
  void Attach(Machine& m);
  // Lets go of the machine: before it moves on without the presenter, or
  // goes (the presenter never looks at it again, even when it goes first).
  void Detach();

  // Shows the latest picture due by host time `host_us`; true when shown()
  // changed.
  bool Present(int64_t host_us);
  // The host time at which the next picture is due; kForever when nothing
  // waits. A change not yet taken is due at its tick.
  int64_t NextDue() const;
  // Shows the picture as it stands now, dropping whatever waits (the first
  // frame, the last screen).
  void ShowNow();

  // Its video memory's blocks are touched only where the picture changed
  // (Memory::vram_block_generation).
  const Machine& shown() const { return *shown_; }
  // The emulated tick and the host time of what is shown.
  int64_t shown_tick() const { return shown_tick_; }
  int64_t shown_due() const { return shown_due_; }
  int64_t period_us() const { return period_us_; }

 private:
  struct Picture {
    int64_t tick = 0;    // emulated time
    int64_t due = 0;     // host time
    std::vector<uint8_t> vram;
    uint64_t generation = 0;  // the live machine's video memory generation it holds
    VideoState video;
  };
  // A copy of video memory to use again, as it was at `generation`.
  struct Spare {
    std::vector<uint8_t> vram;
    uint64_t generation = 0;
  };
  void OnMark(int64_t at, int64_t to);
  void FollowSpeed();
  void Take(int64_t tick);
  bool LiveChanged() const;
  void Show(const Picture& p);
  void Recycle(Picture& p);
  void DropPending();
  int64_t TickAfter(int64_t t) const { return (t / tick_us_ + 1) * tick_us_; }

  int64_t period_us_;
  int64_t tick_us_ = 0;  // the period on the emulated clock
  Machine* live_ = nullptr;
  std::unique_ptr<Machine> shown_;
  std::deque<Picture> pending_;              // taken, not yet shown, oldest first
  std::vector<Spare> spare_;  // video memory copies of the live machine to use again
  // The live machine's picture when last taken.
  uint64_t taken_vram_ = ~0ull, taken_video_ = ~0ull;
  int64_t shown_tick_ = 0, shown_due_ = 0;
  // The live machine's video memory generation that shown() holds, once known.
  uint64_t shown_generation_ = 0;
  bool shown_known_ = false;
};

}  // namespace pc89

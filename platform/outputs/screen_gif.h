// The run as an animated GIF, for every front-end alike: a host set between
// the machine and the front-end, which passes each wait and poll on and
// takes the picture as it changes (text or graphics, the characters' blink
// and the cursor's, as a CGA shows them), at its emulated time. While a wait
// lasts only the blinks change, so their frames are given at their own
// times once it is over; while the program works, the picture is looked at
// every 20 ms of emulated time, the GIF's fastest frame.
//
// The GIF begins with the program's first screen: the picture at its first
// wait, or 20 ms into the run when it draws longer than that first.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine/host.h"
#include "platform/outputs/image_files.h"
#include "platform/render/raster.h"
#include "platform/render/screen_watch.h"

namespace pc89 {

class ScreenGif final : public Host {
 public:
  // Waits and polls go on to `front_end`.
  explicit ScreenGif(Host& front_end) : front_end_(front_end) {}

  // Starts the file (and loads the encoders); false, with "cannot write
  // PATH: REASON" in `error`.
  bool Open(const std::string& path, const GifOptions& options, std::string& error);
  void Wait(Machine& m, int64_t deadline, WaitKind kind) override;
  void Poll(Machine& m, PollKind kind) override;
  // The program has ended: its last picture stays until now; completes the
  // file. False, with "cannot write PATH: REASON" in `error`.
  bool Close(const Machine& m, std::string& error);

 private:
  // Looks at the picture at the emulated time now; `working`: the program is
  // busy, and a look less than a frame after the last one is skipped.
  void Look(const Machine& m, bool working);
  void Add(const Machine& m, int64_t t);

  Host& front_end_;
  std::unique_ptr<AnimatedGif> gif_;
  ScreenWatch watch_;
  Frame frame_;
  int64_t looked_ = 0;  // the emulated time of the last look
  bool started_ = false;
};

}  // namespace pc89

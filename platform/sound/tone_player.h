// Plays the speaker's tone changes into a sound device's sample buffers, each
// at its own time: a change of emulated time t starts at the sample that the
// device asks for, at the earliest, at host time HostTimeAt(t) + kLatencyUs
// (device_clock.h), so it is heard a steady time after. Between changes the
// samples are counted from the emulated times alone, so a tone lasts exactly
// as long as the program made it (the same samples as the WAV recording),
// whenever the program's thread happened to hand the change over. Where the
// device and the host clock part (a device clock that runs fast or slow, a
// device that opened late, a program that fell behind), silence between
// tones is dropped or added to bring them together again. Pure: no device,
// no clock, no lock; the sound device drives it from its audio thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/sound/device_clock.h"
#include "platform/sound/voice.h"

namespace pc89 {

// A tone change on its way to the sound device.
struct TimedTone {
  int64_t play_us = 0;  // when it plays: its emulated time / --speed, in microseconds
  int64_t host_us = 0;  // the host time at which its emulated time is due
  double hz = 0;        // the timer's frequency; 0 is silence
};

class TonePlayer {
 public:
  // Tones sound this long after their host time: room for a change to
  // reach the device before its sample is rendered, whatever the pace.
  static constexpr int64_t kLatencyUs = 30'000;
  // Device and host clock may part by this much before silence is moved.
  static constexpr int64_t kToleranceUs = 1'000;
  // At most this many changes wait; beyond, the oldest go (a device that stalled).
  static constexpr size_t kMaxPending = 8192;

  explicit TonePlayer(int sample_rate);

  // A change, in the order of their times.
  void Add(const TimedTone& t);
  // Whatever sounds ramps down from the next sample on; what waits is dropped.
  void SilenceNow();
  // Renders the next `n` samples; `host_us`: the host time at which the
  // device asks for them.
  void Fill(float* out, int n, int64_t host_us);

  // Nothing waits and nothing sounds.
  bool idle() const { return pending_.empty() && !voice_.audible(); }
  // Samples rendered since the last one that was not silence.
  int64_t silent_samples() const { return played_ - last_audible_; }
  int sample_rate() const { return voice_.sample_rate(); }

 private:
  struct Pending {
    TimedTone tone;
    bool placed = false;  // its start has been fitted to the device once
  };
  int64_t SampleOf(int64_t play_us) const;
  int64_t Want(const TimedTone& t) const;
  void Retime(const Pending& p, int64_t from);

  SquareVoice voice_;
  std::deque<Pending> pending_;
  bool silence_now_ = false;
  int64_t played_ = 0;        // samples rendered so far
  // A change plays at SampleOf(play_us) + offset_; none until the first
  // change is placed.
  std::optional<int64_t> offset_;
  DeviceClock clock_;  // when the device asks for its samples
  int64_t silence_from_ = 0;  // the sample where the last silence began
  int64_t last_audible_ = 0;
};

}  // namespace pc89

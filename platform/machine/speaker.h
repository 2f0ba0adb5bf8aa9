// The PC speaker driven by timer channel 2: silent, or a square wave at
// 1193182 / divisor Hz. Every change is stamped with the emulated time and
// handed to a listener (the front-end's sound, a log, a recording).
#pragma once
#include <cstdint>
#include <functional>

namespace pc89 {

inline constexpr uint32_t kPitHz = 1193182;

struct ToneChange {
  int64_t time_us = 0;
  uint32_t hz = 0;        // the frequency asked for; 0 is silence
  uint16_t divisor = 0;   // what the timer was loaded with
  double ActualHz() const { return divisor ? static_cast<double>(kPitHz) / divisor : 0.0; }
};

class Speaker {
 public:
  void On(int64_t time_us, uint32_t hz);
  void Off(int64_t time_us);
  bool sounding() const { return current_.hz != 0; }
  const ToneChange& current() const { return current_; }
  void SetListener(std::function<void(const ToneChange&)> f) { listener_ = std::move(f); }

 private:
  void Change(const ToneChange& c);
  ToneChange current_;
  std::function<void(const ToneChange&)> listener_;
};

}  // namespace pc89

// When a sound device asks for its samples, as its requests tell. A device
// asks for a buffer when it has room for one: at the earliest when the
// buffer before it is about to be heard, later by whatever its own buffering
// and the host's scheduling add (a sound server hands out room in pieces of
// its own size, so requests come in a sawtooth some milliseconds deep, and
// the saw's depth changes as the pieces and the buffers beat). The earliest
// requests are the ones that keep a steady distance to the device's output,
// so the clock follows them: a lower envelope of the requests' host times
// against their sample counts, over the last seconds, with the device's
// rate against the host's taken out. Pure: no device, no host clock.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace pc89 {

class DeviceClock {
 public:
  explicit DeviceClock(int sample_rate) : rate_(sample_rate) {}

  // The device asks at host time `host_us` for `n` samples from `sample` on.
  void Request(int64_t host_us, int64_t sample, int n);

  // The sample the device asks for at host time `host_us`, at the
  // earliest; none before the first request.
  std::optional<double> SampleAt(double host_us) const;

 private:
  // A piece of the envelope: the earliest request (host time less the
  // time of its samples at the nominal rate) in a quarter of a second.
  struct Low {
    double host_us = 0;
    double lead_us = 0;  // host_us - sample / rate
  };
  static constexpr int kPieces = 32;  // eight seconds of them
  static constexpr double kPieceUs = 250'000;
  // The device has lost time when this many of the newest pieces lie this
  // far above the envelope.
  static constexpr int kRecentPieces = 12;
  static constexpr double kMovedUs = 5'000;

  // The lead of piece `l` at host time `host_us`, the device's rate allowed for.
  double Drifted(const Low& l, double host_us) const { return l.lead_us + slope_ * (host_us - l.host_us); }
  // The envelope's lead at the latest request.
  double Lead() const;
  void Moved();

  int rate_;
  std::optional<double> first_us_;  // the first request's host time and lead: the fit's origin
  double first_lead_ = 0;
  std::array<Low, kPieces> pieces_{};
  int count_ = 0;    // complete pieces kept, at most kPieces
  int newest_ = -1;  // index of the newest complete piece
  std::optional<Low> current_;
  double current_from_us_ = 0;
  double last_host_us_ = 0;
  // The device's rate against the host's: the slope of lead against host
  // time, fitted over all requests with the older ones weighing less.
  double sw_ = 0, st_ = 0, sl_ = 0, stt_ = 0, stl_ = 0;
  double fit_from_us_ = 0;  // where the fit began
  double slope_ = 0;
};

}  // namespace pc89

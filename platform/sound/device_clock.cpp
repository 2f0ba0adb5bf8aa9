#include "platform/sound/device_clock.h"

#include <algorithm>
#include <cmath>

namespace pc89 {

namespace {
// The rate is fitted over about this long...
constexpr double kRateSeconds = 20.0;
// ... and is trusted once the requests span this long.
constexpr double kRateAfterSeconds = 2.0;
}  // namespace

void DeviceClock::Request(int64_t host_us, int64_t sample, int n) {
  const double host = static_cast<double>(host_us);
  const double lead = host - static_cast<double>(sample) * 1e6 / rate_;
  if (!first_us_) {
    // The first buffer is heard at once, the device holding nothing yet;
    // from then on it asks with about a buffer still to play. So its first
    // request is about a buffer later than those that follow.
    first_us_ = host;
    newest_ = 0;
    count_ = 1;
    pieces_[0] = {host, lead - n * 1e6 / rate_};
    first_lead_ = lead;
    fit_from_us_ = host;
    current_from_us_ = host;
    last_host_us_ = host;
    return;
  }
  // Fitted from the first request's time and lead, to keep the sums small.
  const double t = (host - *first_us_) / 1e6;
  const double rel = lead - first_lead_;
  const double keep = std::exp(-(host - last_host_us_) / 1e6 / kRateSeconds);
  sw_ = sw_ * keep + 1;
  st_ = st_ * keep + t;
  sl_ = sl_ * keep + rel;
  stt_ = stt_ * keep + t * t;
  stl_ = stl_ * keep + t * rel;
  const double spread = sw_ * stt_ - st_ * st_;
  if (host - fit_from_us_ >= kRateAfterSeconds * 1e6 && spread > 0) slope_ = (sw_ * stl_ - st_ * sl_) / spread / 1e6;
  last_host_us_ = host;

  if (host - current_from_us_ >= kPieceUs && current_) {
    newest_ = (newest_ + 1) % kPieces;
    pieces_[newest_] = *current_;
    count_ = std::min(count_ + 1, kPieces);
    current_.reset();
    current_from_us_ = host;
    Moved();
  }
  const Low here{host, lead};
  if (!current_ || Drifted(here, host) < Drifted(*current_, host)) current_ = here;
}

// A device that has lost time (its sound server ran dry and waited to fill
// up again, say) asks for everything later from then on: when the last three
// seconds of pieces all lie 5 ms above the envelope, the older ones go. The
// sawtooth alone lifts its floor by 3 ms for two seconds at most.
void DeviceClock::Moved() {
  if (count_ <= kRecentPieces) return;
  double recent = 1e300;
  for (int i = 0; i < kRecentPieces; ++i)
    recent = std::min(recent, Drifted(pieces_[(newest_ - i + kPieces) % kPieces], last_host_us_));
  if (recent <= Lead() + kMovedUs) return;
  count_ = kRecentPieces;
  // The step would tilt the rate's fit: it starts again, the rate kept
  // until the new fit is trusted.
  sw_ = st_ = sl_ = stt_ = stl_ = 0;
  fit_from_us_ = last_host_us_;
}

double DeviceClock::Lead() const {
  // The lowest piece but one: a single request that came early (a sound
  // server that handed out room ahead of time) does not pull the clock.
  double low = 1e300, second = 1e300;
  int n = 0;
  const auto take = [&](const Low& l) {
    const double v = Drifted(l, last_host_us_);
    if (v < low) {
      second = low;
      low = v;
    } else if (v < second) {
      second = v;
    }
    ++n;
  };
  for (int i = 0; i < count_; ++i) take(pieces_[(newest_ - i + kPieces) % kPieces]);
  if (current_) take(*current_);
  return n >= 4 ? second : low;
}

std::optional<double> DeviceClock::SampleAt(double host_us) const {
  if (!first_us_) return std::nullopt;
  // host = sample / rate + the lead at that host, which moves with the slope.
  const double lead = Lead() + slope_ * (host_us - last_host_us_);
  return (host_us - lead) * rate_ / 1e6;
}

}  // namespace pc89

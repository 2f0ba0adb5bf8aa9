// The host's clocks, read by the front-ends and the sound device alike: the
// monotonic clock that emulated time follows, and the local time of day that
// the BIOS tick count starts from.
#pragma once
#include <cstdint>

namespace pc89 {

// Microseconds of the host's monotonic clock.
int64_t HostMonotonicUs();
// The local time of day, in microseconds since midnight.
int64_t HostMicrosSinceMidnight();

}  // namespace pc89

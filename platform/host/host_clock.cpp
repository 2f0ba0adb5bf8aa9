/*
 * Converts two POSIX clocks to whole microseconds, dropping the nanoseconds left over.
 */
#include "platform/host/host_clock.h"

#include <ctime>

namespace pc89 {

int64_t HostMonotonicUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

int64_t HostMicrosSinceMidnight() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  // The 64-bit factor matters: 23:59:59 is 86399 seconds, or 86399000000 microseconds, too many
  // for an int.
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * int64_t{1'000'000} + ts.tv_nsec / 1000;
}

}  // namespace pc89

/*
 * Reads the wall clock in whole milliseconds, rounded down; a time before 1970 gives 0.
 */
#include "platform/clock.h"

#include <time.h>

namespace tovik {

uint64_t unix_time_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < 0) return 0;
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace tovik

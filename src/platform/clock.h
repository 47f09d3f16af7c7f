// Wall-clock time for request time stamps.
#pragma once

#include <cstdint>

namespace tovik {

// Whole milliseconds since the Unix epoch; 0 for a clock set before it.
uint64_t unix_time_ms();

}  // namespace tovik

// Windows file times (100-nanosecond units since 1601) as the request time
// stamps' whole milliseconds since the Unix epoch.
#pragma once

#include <cstdint>

namespace tovik {

// 0 for a time before the Unix epoch.
uint64_t unix_ms_from_file_time(uint64_t file_time);

}  // namespace tovik

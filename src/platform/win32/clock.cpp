/*
 * Reads the system clock as a Windows file time and converts it to whole Unix milliseconds.
 */
#include "platform/clock.h"

#include <windows.h>

#include "platform/win32/file_time.h"

namespace tovik {

uint64_t unix_ms_from_file_time(uint64_t file_time) {
  constexpr uint64_t unix_epoch = 116444736000000000;  // 1970-01-01 in 100-ns units since 1601
  // The subtraction is unsigned and would wrap to a huge number.
  if (file_time < unix_epoch) return 0;
  const uint64_t since = file_time - unix_epoch;
  // Whole seconds and the rest apart: 12345678 units give 1 * 1000 + 2345678 / 10000 = 1234 ms.
  return since / 10000000 * 1000 + since % 10000000 / 10000;
}

uint64_t unix_time_ms() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return unix_ms_from_file_time(uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime);
}

}  // namespace tovik

/*
 * Checks the file time conversion at its edges with fixed numbers, then the live clock against the
 * C runtime's.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/win32/file_time.h"

namespace tovik {
namespace {

TEST(WindowsClock, FileTimesBecomeWholeUnixMilliseconds) {
  constexpr uint64_t epoch = 116444736000000000;
  // In the last case 17000000000000000 units are 1700000000 seconds, and 12345678 more add 1234
  // ms.
  const std::pair<uint64_t, uint64_t> cases[] = {
      {0, 0},
      {epoch - 1, 0},  // before the Unix epoch
      {epoch, 0},
      {epoch + 9999, 0},  // under a millisecond is dropped
      {epoch + 10000, 1},
      {epoch + 17000000000000000 + 12345678, 1700000001234},
  };
  for (const auto& [file_time, ms] : cases) EXPECT_EQ(unix_ms_from_file_time(file_time), ms) << file_time;
}

TEST(WindowsClock, AgreesWithTheCRuntimeClock) {
  const auto seconds = static_cast<uint64_t>(std::time(nullptr));
  const uint64_t ms = unix_time_ms();
  // A second of slack each way, since the two clocks are read one after the other and std::time
  // gives only whole seconds.
  EXPECT_GE(ms / 1000 + 1, seconds);
  EXPECT_LE(ms / 1000, seconds + 1);
}

}  // namespace
}  // namespace tovik

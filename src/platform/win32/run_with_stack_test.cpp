#include "platform/run_with_stack.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <limits>

namespace tovik {
namespace {

std::size_t current_stack_reservation() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return high - low;
}

TEST(RunWithStack, RunsTheWorkOnceOnAnotherThreadWithAtLeastTheAskedStack) {
  constexpr std::size_t eight_mib = std::size_t{8} * 1024 * 1024;
  int runs = 0;
  DWORD thread = 0;
  std::size_t stack = 0;
  ASSERT_TRUE(run_with_stack(eight_mib, [&] {
    ++runs;
    thread = GetCurrentThreadId();
    stack = current_stack_reservation();
  }));
  EXPECT_EQ(runs, 1);
  EXPECT_NE(thread, GetCurrentThreadId());
  EXPECT_GE(stack, eight_mib);
}

TEST(RunWithStack, ReportsAThreadThatCannotStartAndDoesNotRunTheWork) {
  bool ran = false;
  EXPECT_FALSE(run_with_stack(std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tovik

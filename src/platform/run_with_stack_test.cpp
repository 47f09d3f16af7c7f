// What every platform's run_with_stack does. Each platform tells the size
// of a thread's stack its own way (linux/, win32/).
#include "platform/run_with_stack.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <thread>

namespace tovik {

std::size_t current_thread_stack_size();

namespace {

TEST(RunWithStack, RunsTheWorkOnceOnAnotherThreadWithAtLeastTheAskedStack) {
  constexpr std::size_t eight_mib = std::size_t{8} * 1024 * 1024;
  int runs = 0;
  std::thread::id ran_on;
  std::size_t stack = 0;
  ASSERT_TRUE(run_with_stack(eight_mib, [&] {
    ++runs;
    ran_on = std::this_thread::get_id();
    stack = current_thread_stack_size();
  }));
  EXPECT_EQ(runs, 1);
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_GE(stack, eight_mib);
}

TEST(RunWithStack, ReportsAThreadThatCannotStartAndDoesNotRunTheWork) {
  bool ran = false;
  EXPECT_FALSE(run_with_stack(std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tovik

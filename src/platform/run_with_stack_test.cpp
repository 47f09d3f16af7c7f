// What every platform's run_with_stack does; the stack's size is checked
// beside each one (linux/, win32/).
#include "platform/run_with_stack.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <thread>

namespace tovik {
namespace {

TEST(RunWithStack, RunsTheWorkOnceOnAnotherThreadAndWaitsForIt) {
  int runs = 0;
  std::thread::id ran_on;
  ASSERT_TRUE(run_with_stack(std::size_t{8} * 1024 * 1024, [&] {
    ++runs;
    ran_on = std::this_thread::get_id();
  }));
  EXPECT_EQ(runs, 1);
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(RunWithStack, ReportsAThreadThatCannotStartAndDoesNotRunTheWork) {
  bool ran = false;
  EXPECT_FALSE(run_with_stack(std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tovik

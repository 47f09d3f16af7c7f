#include "platform/run_with_stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <limits>

namespace tovik {
namespace {

std::size_t current_stack_size() {
  pthread_attr_t attributes;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size;
}

TEST(RunWithStack, RunsTheWorkOnceOnAnotherThreadWithAtLeastTheAskedStack) {
  constexpr std::size_t eight_mib = std::size_t{8} * 1024 * 1024;
  int runs = 0;
  bool other_thread = false;
  std::size_t stack = 0;
  const pthread_t caller = pthread_self();
  ASSERT_TRUE(run_with_stack(eight_mib, [&] {
    ++runs;
    other_thread = pthread_equal(pthread_self(), caller) == 0;
    stack = current_stack_size();
  }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, eight_mib);
}

TEST(RunWithStack, ReportsAThreadThatCannotStartAndDoesNotRunTheWork) {
  bool ran = false;
  EXPECT_FALSE(run_with_stack(std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tovik

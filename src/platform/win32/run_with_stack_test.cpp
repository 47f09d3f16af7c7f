#include "platform/run_with_stack.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>

namespace tovik {
namespace {

TEST(RunWithStack, GivesTheThreadAtLeastTheAskedStack) {
  constexpr std::size_t eight_mib = std::size_t{8} * 1024 * 1024;
  std::size_t stack = 0;
  ASSERT_TRUE(run_with_stack(eight_mib, [&] {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    stack = high - low;
  }));
  EXPECT_GE(stack, eight_mib);
}

}  // namespace
}  // namespace tovik

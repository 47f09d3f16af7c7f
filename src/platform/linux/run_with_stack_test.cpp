#include "platform/run_with_stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>

namespace tovik {
namespace {

TEST(RunWithStack, GivesTheThreadAtLeastTheAskedStack) {
  constexpr std::size_t eight_mib = std::size_t{8} * 1024 * 1024;
  std::size_t stack = 0;
  ASSERT_TRUE(run_with_stack(eight_mib, [&] {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &stack);
      pthread_attr_destroy(&attributes);
    }
  }));
  EXPECT_GE(stack, eight_mib);
}

}  // namespace
}  // namespace tovik

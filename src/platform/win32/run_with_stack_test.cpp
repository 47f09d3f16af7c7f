// The size of the calling thread's stack (its reservation), for the shared
// run_with_stack tests.
#include <windows.h>

#include <cstddef>

namespace tovik {

std::size_t current_thread_stack_size() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return high - low;
}

}  // namespace tovik

// The size of the calling thread's stack, for the shared run_with_stack
// tests.
#include <pthread.h>

#include <cstddef>

namespace tovik {

std::size_t current_thread_stack_size() {
  pthread_attr_t attributes;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size;
}

}  // namespace tovik

#include "platform/run_with_stack.h"

#include <windows.h>

#include <process.h>

namespace tovik {
namespace {

unsigned __stdcall run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}

}  // namespace

bool run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  if (stack_bytes > UINT_MAX) return false;
  // The size is the stack's reservation, which the thread may grow into.
  const uintptr_t thread =
      _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), &run_work,
                     const_cast<std::function<void()>*>(&work), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) return false;
  auto* handle = reinterpret_cast<HANDLE>(thread);  // NOLINT(performance-no-int-to-ptr): the CRT's own type
  const bool joined = WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0;
  CloseHandle(handle);
  return joined;
}

}  // namespace tovik

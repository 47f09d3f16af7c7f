// For the Win32 shell's tests: runs the calling thread's messages until a
// state holds, with a bound on the wait and no fixed sleep.
#pragma once

#include <windows.h>

#include <chrono>

namespace tovik::testing {

template <class Condition>
bool pump_until(Condition&& holds, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (holds()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Wakes at the next message, or after a short while for states that
    // change without one (another process's windows).
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 50)),
                              QS_ALLINPUT);
  }
}

}  // namespace tovik::testing

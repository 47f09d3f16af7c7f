// Runs one piece of work on a new thread with a stack of the given size and
// waits for it, for work that needs more stack than a default thread has.
#pragma once

#include <cstddef>
#include <functional>

namespace tovik {

// False when the thread cannot be started; the work has then not run.
[[nodiscard]] bool run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace tovik

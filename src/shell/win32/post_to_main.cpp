// Posted work waits in one queue, and the message-only window gets one
// wake-up message at a time: the order of the work is the queue's, and a
// burst of replies cannot fill the thread's message queue, whose length
// Windows limits.
#include "lib/shell/post_to_main.h"

#include <windows.h>

#include <deque>
#include <mutex>

#include "shell/win32/main_thread.h"

namespace tovik {
namespace {

constexpr UINT run_posted_work = WM_APP + 1;

struct MainThreadQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> work;
  HWND window = nullptr;
  bool wake_pending = false;

  // Called with the mutex held.
  void wake() {
    if (window == nullptr || wake_pending) return;
    wake_pending = PostMessageW(window, run_posted_work, 0, 0) != FALSE;
  }
};

// Never destroyed: workers may post while the process ends.
MainThreadQueue& queue() {
  static auto& instance = *new MainThreadQueue;
  return instance;
}

void run_posted() {
  MainThreadQueue& q = queue();
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(q.mutex);
      if (q.work.empty()) {
        q.wake_pending = false;
        return;
      }
      next = std::move(q.work.front());
      q.work.pop_front();
    }
    next();
  }
}

LRESULT CALLBACK queue_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_posted_work) {
    run_posted();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

bool start_main_thread_queue() {
  MainThreadQueue& q = queue();
  {
    std::lock_guard lock(q.mutex);
    if (q.window != nullptr) return true;
  }
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = queue_window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TovikMainThreadQueue";
  if (RegisterClassW(&window_class) == 0) return false;
  HWND window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                window_class.hInstance, nullptr);
  if (window == nullptr) return false;
  std::lock_guard lock(q.mutex);
  q.window = window;
  if (!q.work.empty()) q.wake();
  return true;
}

void post_to_main(std::function<void()> task) {
  MainThreadQueue& q = queue();
  std::lock_guard lock(q.mutex);
  q.work.push_back(std::move(task));
  q.wake();
}

}  // namespace tovik

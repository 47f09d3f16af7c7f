// The UI thread of the stand-in's objects, the work it runs later, and the
// small helpers every object uses.
#include <objbase.h>

#include <cstdio>
#include <deque>

#include "platform/win32/wide_text.h"
#include "stand_in.h"

namespace tovik::stand_in {
namespace {

// later() posts this message once for each piece of work it queues, and window_proc answers each
// one by running at most one piece.
constexpr UINT run_later = WM_APP + 7;

// Touched on the UI thread only.
struct UiThread {
  DWORD id = 0;
  HWND window = nullptr;
  std::deque<std::function<void()>> work;
};

// Allocated with new and never deleted, so no destructor tears down the queue while the process
// exits.
UiThread& ui_thread() {
  static UiThread& thread = *new UiThread;
  return thread;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != run_later) return DefWindowProcW(window, message, wparam, lparam);
  UiThread& thread = ui_thread();
  if (!thread.work.empty()) {
    // Taken off the queue before it runs, so work that calls later() or pumps messages itself
    // can't meet the same entry again.
    std::function<void()> next = std::move(thread.work.front());
    thread.work.pop_front();
    next();
  }
  return 0;
}

}  // namespace

// Ties the objects to the calling thread, which must already be a single-threaded apartment.
// Calling again is harmless on that thread and refused on another.
HRESULT start_ui_thread() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return CO_E_NOTINITIALIZED;
  if (type != APTTYPE_STA && type != APTTYPE_MAINSTA) return RPC_E_CHANGED_MODE;
  UiThread& thread = ui_thread();
  if (thread.window != nullptr) return thread.id == GetCurrentThreadId() ? S_OK : RPC_E_WRONG_THREAD;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TovikWebView2StandIn";
  RegisterClassW(&window_class);
  // A message-only window belongs to the thread that creates it, so queued work runs when that
  // thread's message loop dispatches.
  thread.window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  window_class.hInstance, nullptr);
  if (thread.window == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  thread.id = GetCurrentThreadId();
  return S_OK;
}

// Never runs the work inside the call; pieces run in the order they were queued. start_ui_thread()
// must have succeeded first, as the message needs its window.
void later(std::function<void()> work) {
  UiThread& thread = ui_thread();
  thread.work.push_back(std::move(work));
  PostMessageW(thread.window, run_later, 0, 0);
}

// The call is recorded before the thread is checked, so a refused one still shows up, followed by
// its "wrong thread" line.
bool called(std::string_view call) {
  record("call " + std::string(call));
  if (GetCurrentThreadId() == ui_thread().id) return true;
  record("wrong thread: " + std::string(call));
  return false;
}

// The thread is checked before closed, so a call wrong in both ways reports RPC_E_WRONG_THREAD.
HRESULT enter(std::string_view call, bool closed) {
  if (!called(call)) return RPC_E_WRONG_THREAD;
  if (!closed) return S_OK;
  record("used after Close: " + std::string(call));
  return E_UNEXPECTED;
}

HRESULT not_offered(std::string_view call) {
  if (!called(call)) return RPC_E_WRONG_THREAD;
  return E_NOTIMPL;
}

// Gives readable text even for null, so callers that must tell null apart have to test the pointer
// itself.
std::string narrow(LPCWSTR text) {
  return text == nullptr ? "(null)" : from_wide(text).value_or("(not UTF-16)");
}

std::wstring widen(std::string_view text) { return to_wide(text).value_or(L""); }

LPWSTR task_string(std::string_view text) { return com_task_copy(widen(text)); }

std::string hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

}  // namespace tovik::stand_in

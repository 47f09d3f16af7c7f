/*
 * Runs one native popup from creation to destruction and turns its window messages into events for
 * the sink and calls on the content. The constructor creates the window hidden and then sizes it;
 * from there window_proc finds the object through the pointer kept in the window's user data and
 * hands the message to handle_message. window_ is the shared state: it is null until creation has
 * succeeded and again after WM_DESTROY, and the methods that act on the window then answer false
 * or nullopt. Events are sent synchronously, from inside the call that caused them.
 */
#include "shell/win32/popup_window.h"

#include <shellscalingapi.h>

#include <cmath>

#include "platform/win32/wide_text.h"

namespace tovik {
namespace {

constexpr wchar_t window_class_name[] = L"TovikPopup";
constexpr double standard_dpi = USER_DEFAULT_SCREEN_DPI;

// The static is set on the first call only: later calls get the same answer, a failure included,
// and their proc is not looked at.
bool register_window_class(WNDPROC proc) {
  static const bool registered = [proc] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The popup has no frame; the class's shadow stands in for it.
    window_class.style = CS_DROPSHADOW;
    window_class.lpfnWndProc = proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour index as a brush, as the class's background takes it.
    window_class.hbrBackground =
        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);  // NOLINT(performance-no-int-to-ptr)
    window_class.lpszClassName = window_class_name;
    return RegisterClassExW(&window_class) != 0;
  }();
  return registered;
}

// Rounds to the nearest pixel: 340 logical at 144 dpi is 340 * 144 / 96 = 510.
int to_physical(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / standard_dpi));
}

}  // namespace

Win32PopupWindow::Win32PopupWindow(const WindowSettings& settings, EventSink on_event)
    : on_event_(std::move(on_event)) {
  // On failure window_ stays null, which is what handle() reports.
  if (!register_window_class(&Win32PopupWindow::window_proc)) return;
  const std::wstring title = to_wide(settings.title).value_or(L"");
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  if (settings.decorations) style |= WS_CAPTION | WS_SYSMENU;
  if (settings.resizable) style |= WS_THICKFRAME;
  DWORD ex_style = 0;
  if (settings.skip_taskbar) ex_style |= WS_EX_TOOLWINDOW;
  if (settings.always_on_top) ex_style |= WS_EX_TOPMOST;
  // Not WS_VISIBLE: the window is created hidden.
  window_ = CreateWindowExW(ex_style, window_class_name, title.c_str(), style, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) return;
  if (settings.icon) icon_ = icon_from_rgba(*settings.icon);
  if (icon_) {
    // WM_SETICON hands over the handle without its ownership, so icon_ has to live as long as the
    // window uses it.
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
  }
  // The DPI is known only once the window exists, hence the creation at size zero and the resize
  // here. The resize can already send events, so the sink must be usable before the constructor
  // returns.
  const UINT dpi = GetDpiForWindow(window_);
  SetWindowPos(window_, nullptr, 0, 0, to_physical(settings.width, dpi), to_physical(settings.height, dpi),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Win32PopupWindow::~Win32PopupWindow() {
  if (window_ != nullptr) {
    // With the pointer cleared, the messages sent by DestroyWindow go to DefWindowProcW, so
    // neither the sink nor the content is called during destruction and no destroyed event comes
    // from here. The members, icon_ among them, are released only after this body.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void Win32PopupWindow::set_content(PopupContent* content) {
  content_ = content;
  // Content set late would otherwise have no size until the next WM_SIZE.
  if (content_ != nullptr && window_ != nullptr) {
    RECT client{};
    if (GetClientRect(window_, &client)) content_->fit(client);
  }
}

LRESULT CALLBACK Win32PopupWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create =
        reinterpret_cast<CREATESTRUCTW*>(lparam);  // NOLINT(performance-no-int-to-ptr): the message's own
    // lpCreateParams is the this pointer given to CreateWindowExW; storing it now lets later
    // messages find their object.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the window keeps its object as a number
  auto* self = reinterpret_cast<Win32PopupWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // self is null before WM_NCCREATE and after the destructor has cleared it. window_ is still null
  // while CreateWindowExW runs, so messages sent during creation get the default handling and
  // raise no events.
  if (self == nullptr || self->window_ == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

LRESULT Win32PopupWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // A copy, because WM_DESTROY clears window_ before the DefWindowProcW call at the end needs the
  // handle.
  HWND window = window_;
  switch (message) {
    case WM_ACTIVATE:
      // The low word is the activation state, the high word the minimized flag. WA_ACTIVE and
      // WA_CLICKACTIVE both count as gaining the focus. The default handling that follows sets the
      // keyboard focus, which leads to WM_SETFOCUS.
      on_event_(WindowEvent{WindowEventKind::focus_changed, LOWORD(wparam) != WA_INACTIVE});
      break;
    case WM_SETFOCUS:
      // The window's own focus belongs to what fills it.
      if (content_ != nullptr) content_->take_focus();
      return 0;
    case WM_CLOSE:
      // Alt+F4 and the like: the window is hidden, never destroyed, so that
      // the next click on the icon shows it again.
      on_event_(WindowEvent{WindowEventKind::close_requested, false});
      (void)hide();
      // DefWindowProcW must not see this message: its answer to WM_CLOSE is to destroy the window.
      return 0;
    case WM_SIZE:
      // The content is fitted first, so the sink hears of the new size when the content already
      // has it.
      if (content_ != nullptr) {
        RECT client{};
        if (GetClientRect(window_, &client)) content_->fit(client);
      }
      on_event_(WindowEvent{WindowEventKind::resized, false});
      break;
    case WM_MOVE:
      if (content_ != nullptr) content_->moved();
      on_event_(WindowEvent{WindowEventKind::moved, false});
      break;
    case WM_DPICHANGED:
      // The next showing sizes and places the window again; the suggested
      // rectangle is not taken.
      on_event_(WindowEvent{WindowEventKind::scale_factor_changed, false});
      return 0;
    case WM_THEMECHANGED:
      on_event_(WindowEvent{WindowEventKind::theme_changed, false});
      break;
    case WM_DESTROY:
      // Sent while window_ is still set, so the sink can still query the window; after the next
      // line it cannot.
      on_event_(WindowEvent{WindowEventKind::destroyed, false});
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

std::optional<bool> Win32PopupWindow::is_visible() {
  if (window_ == nullptr) return std::nullopt;
  return IsWindowVisible(window_) != FALSE;
}

std::optional<double> Win32PopupWindow::scale_factor() {
  if (window_ == nullptr) return std::nullopt;
  const UINT dpi = GetDpiForWindow(window_);
  // Zero is GetDpiForWindow's answer for an invalid window, not a scale.
  if (dpi == 0) return std::nullopt;
  return dpi / standard_dpi;
}

std::optional<MonitorInfo> Win32PopupWindow::monitor_at(int32_t x, int32_t y) {
  // Only a monitor that holds the point counts, never the nearest one.
  HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL);
  if (monitor == nullptr) return std::nullopt;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return std::nullopt;
  UINT dpi_x = 0, dpi_y = 0;
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0) return std::nullopt;
  const RECT& work = info.rcWork;
  // Left and top may be negative on a monitor left of or above the primary one, but the
  // differences are not: from -1920 to 0 is a width of 1920.
  return MonitorInfo{WorkArea{work.left, work.top, static_cast<uint32_t>(work.right - work.left),
                              static_cast<uint32_t>(work.bottom - work.top)},
                     dpi_x / standard_dpi};
}

bool Win32PopupWindow::set_size(uint32_t width, uint32_t height) {
  // SetWindowPos takes int, so a larger value would arrive as a negative size.
  if (window_ == nullptr || width > INT32_MAX || height > INT32_MAX) return false;
  return SetWindowPos(window_, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool Win32PopupWindow::set_position(int32_t x, int32_t y) {
  if (window_ == nullptr) return false;
  return SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool Win32PopupWindow::show() {
  if (window_ == nullptr) return false;
  // ShowWindow returns whether the window was visible before, not whether it succeeded, so its
  // result is not passed on.
  ShowWindow(window_, SW_SHOW);
  return true;
}

bool Win32PopupWindow::hide() {
  if (window_ == nullptr) return false;
  ShowWindow(window_, SW_HIDE);
  return true;
}

bool Win32PopupWindow::set_focus() {
  if (window_ == nullptr) return false;
  // A click on the tray icon lets its owner take the foreground.
  const bool foreground = SetForegroundWindow(window_) != FALSE;
  // Leads to WM_SETFOCUS, where handle_message passes the focus to the content. The method's
  // result tells only whether the foreground was granted.
  SetFocus(window_);
  return foreground;
}

}  // namespace tovik

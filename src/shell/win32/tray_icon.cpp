// The tray icon over Shell_NotifyIconW, version 4: the notification area
// sends its events to a hidden window of the icon's own, with the event in
// the low word of lParam and the anchor point in wParam.
#include <windows.h>

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"
#include "shell/win32/icon_handle.h"
#include "shell/win32/tray_cleanup.h"
#include "shell/win32/tray_menu.h"
#include "shell/win32/tray_notify.h"

namespace tovik {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t window_class_name[] = L"TovikTrayIcon";
constexpr UINT icon_message = WM_APP + 2;
constexpr UINT icon_id = 1;
// How long the notification area may take to appear: at login the taskbar
// may start a little after the program.
constexpr auto tray_wait = 10s;
constexpr auto tray_retry = 200ms;

SystemError tray_error(const std::string& what) { return SystemError{"tray: " + what}; }

class Win32TrayIcon;
// The icons in the notification area; used on the UI thread only.
std::vector<Win32TrayIcon*>& live_icons() {
  static auto& icons = *new std::vector<Win32TrayIcon*>;
  return icons;
}

class Win32TrayIcon final : public TrayIcon {
 public:
  Win32TrayIcon(const TrayIconSpec& spec, std::shared_ptr<Win32TrayMenu> menu, IconHandle image,
                ShellNotify notify)
      : notify_(std::move(notify)),
        menu_(std::move(menu)),
        image_(std::move(image)),
        on_icon_event_(spec.on_icon_event),
        on_menu_event_(spec.on_menu_event),
        taskbar_created_(RegisterWindowMessageW(L"TaskbarCreated")) {
    data_.cbSize = sizeof data_;
    data_.uID = icon_id;
    data_.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP;
    data_.uCallbackMessage = icon_message;
    if (image_) {
      data_.uFlags |= NIF_ICON;
      data_.hIcon = image_.get();
    }
    std::wstring tip = to_wide(spec.tooltip).value_or(L"");
    tip.resize(std::min(tip.size(), std::size(data_.szTip) - 1));
    std::copy(tip.begin(), tip.end(), data_.szTip);
  }

  ~Win32TrayIcon() override {
    std::erase(live_icons(), this);
    if (window_ == nullptr) return;
    remove();
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  Result<Done, SystemError> start() {
    // A top-level window, though never shown: the menu needs one that can
    // take the foreground, and "TaskbarCreated" reaches top-level ones only.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, window_class_name, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr)
      return tray_error(system_error_text("cannot make the icon's window", GetLastError()));
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    data_.hWnd = window_;
    const auto deadline = std::chrono::steady_clock::now() + tray_wait;
    while (!add_or_find()) {
      // Without the notification area the icon would never show, and the
      // program could be neither reached nor quit.
      if (std::chrono::steady_clock::now() >= deadline) {
        return tray_error("no notification area took the icon");
      }
      std::this_thread::sleep_for(tray_retry);
    }
    live_icons().push_back(this);
    return Done{};
  }

  void remove() {
    if (added_) notify_(NIM_DELETE, data_);
    added_ = false;
  }

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the window keeps its object as a number
    auto* self = reinterpret_cast<Win32TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
      if (message == icon_message) {
        self->on_notification(LOWORD(lparam), POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
        return 0;
      }
      // Explorer started again: its new notification area has no icons.
      if (message == self->taskbar_created_ && self->taskbar_created_ != 0) {
        self->add_or_find();
        return 0;
      }
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

 private:
  // Adds the icon, or finds it there already: a busy shell (at log-on, or
  // a new Explorer) can let the add time out and take the icon all the
  // same, which only a change to it then tells. Either way the icon is
  // known to be there, and is taken out at the end.
  bool add_or_find() {
    added_ = notify_(NIM_ADD, data_) || notify_(NIM_MODIFY, data_);
    if (!added_) return false;
    data_.uVersion = NOTIFYICON_VERSION_4;
    notify_(NIM_SETVERSION, data_);
    return true;
  }

  // The icon's rectangle on the screen; where the notification area cannot
  // say (Wine), a rectangle of no size at the anchor point.
  IconRect icon_rect(POINT anchor) const {
    NOTIFYICONIDENTIFIER identifier{};
    identifier.cbSize = sizeof identifier;
    identifier.hWnd = window_;
    identifier.uID = icon_id;
    RECT rect{};
    if (SUCCEEDED(Shell_NotifyIconGetRect(&identifier, &rect)) && rect.right >= rect.left &&
        rect.bottom >= rect.top) {
      return IconRect{PhysicalPosition{rect.left, rect.top},
                      PhysicalSize{static_cast<uint32_t>(rect.right - rect.left),
                                   static_cast<uint32_t>(rect.bottom - rect.top)}};
    }
    return IconRect{PhysicalPosition{anchor.x, anchor.y}, PhysicalSize{0, 0}};
  }

  void on_notification(UINT event, POINT anchor) {
    if (event == WM_CONTEXTMENU) return open_menu(anchor);
    TrayEvent tray_event;
    switch (event) {
      // The left button's release is NIN_SELECT, which follows
      // WM_LBUTTONUP; the latter is left alone so that one click toggles
      // once. Selecting the icon with the keyboard (Win+B, the arrows, then
      // Enter or Space) is NIN_KEYSELECT, and does what a click does.
      case NIN_SELECT:
      case NIN_KEYSELECT:
        tray_event = {TrayEventKind::click, MouseButton::left, ButtonState::up, {}};
        break;
      case WM_LBUTTONDOWN:
        tray_event = {TrayEventKind::click, MouseButton::left, ButtonState::down, {}};
        break;
      case WM_RBUTTONDOWN:
        tray_event = {TrayEventKind::click, MouseButton::right, ButtonState::down, {}};
        break;
      case WM_RBUTTONUP:
        tray_event = {TrayEventKind::click, MouseButton::right, ButtonState::up, {}};
        break;
      case WM_MBUTTONDOWN:
        tray_event = {TrayEventKind::click, MouseButton::middle, ButtonState::down, {}};
        break;
      case WM_MBUTTONUP:
        tray_event = {TrayEventKind::click, MouseButton::middle, ButtonState::up, {}};
        break;
      case WM_LBUTTONDBLCLK:
        tray_event = {TrayEventKind::double_click, MouseButton::left, ButtonState::up, {}};
        break;
      case WM_MOUSEMOVE:
        tray_event = {TrayEventKind::move, MouseButton::left, ButtonState::up, {}};
        break;
      default:
        return;
    }
    tray_event.rect = icon_rect(anchor);
    if (on_icon_event_) on_icon_event_(tray_event);
  }

  void open_menu(POINT anchor) {
    if (!menu_) return;
    HMENU menu = menu_->make_popup_menu();
    if (menu == nullptr) return;
    // Without the foreground the menu would not close when the user clicks
    // elsewhere.
    SetForegroundWindow(window_);
    const UINT flags = TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY |
                       (GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
    const auto command =
        static_cast<UINT>(TrackPopupMenuEx(menu, flags, anchor.x, anchor.y, window_, nullptr));
    // Lets the menu close properly when it is opened again at once.
    PostMessageW(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    const std::string* item = menu_->item_id(command);
    if (item != nullptr && on_menu_event_) on_menu_event_(*item);
  }

  ShellNotify notify_;
  std::shared_ptr<Win32TrayMenu> menu_;
  IconHandle image_;
  std::function<void(const TrayEvent&)> on_icon_event_;
  std::function<void(std::string_view)> on_menu_event_;
  UINT taskbar_created_;
  HWND window_ = nullptr;
  NOTIFYICONDATAW data_{};
  bool added_ = false;
};

bool register_window_class() {
  static const bool registered = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &Win32TrayIcon::window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = window_class_name;
    return RegisterClassW(&window_class) != 0;
  }();
  return registered;
}

}  // namespace

void remove_tray_icons() {
  for (Win32TrayIcon* icon : live_icons()) icon->remove();
}

Result<std::shared_ptr<TrayIcon>, SystemError> build_tray_icon(const TrayIconSpec& spec) {
  return build_tray_icon_over(
      spec, [](DWORD message, NOTIFYICONDATAW& data) { return Shell_NotifyIconW(message, &data) != FALSE; });
}

Result<std::shared_ptr<TrayIcon>, SystemError> build_tray_icon_over(const TrayIconSpec& spec,
                                                                    ShellNotify notify) {
  std::shared_ptr<Win32TrayMenu> menu;
  if (spec.menu) {
    menu = std::dynamic_pointer_cast<Win32TrayMenu>(spec.menu);
    if (!menu) return tray_error("a menu of another backend");
  }
  if (!register_window_class()) return tray_error("cannot register the icon's window class");
  // An image the tray cannot show leaves the icon without one.
  IconHandle image = spec.image != nullptr ? icon_from_rgba(*spec.image) : nullptr;
  auto icon = std::make_shared<Win32TrayIcon>(spec, std::move(menu), std::move(image), std::move(notify));
  Result<Done, SystemError> started = icon->start();
  if (!started) return std::move(started).error();
  return std::shared_ptr<TrayIcon>(std::move(icon));
}

}  // namespace tovik

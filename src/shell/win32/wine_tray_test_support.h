// For the Win32 shell's tests on the test desktop, where Wine's own
// notification area holds the icons: finding the icon there and clicking it
// as a user would.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdio>

#include "shell/win32/message_pump_test_support.h"

namespace tovik::testing {

// Wine's icon in its notification area, once it is there.
inline HWND wine_tray_icon() {
  HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
  return tray != nullptr ? FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr;
}

// A window's class and rectangle, for a failure's message.
inline void describe_window(const char* role, HWND window) {
  wchar_t name[64] = {};
  RECT r{};
  GetClassNameW(window, name, 64);
  GetWindowRect(window, &r);
  std::fprintf(stderr, "  %s: %p of class %ls at (%ld,%ld)-(%ld,%ld)\n", role, static_cast<void*>(window),
               name, r.left, r.top, r.right, r.bottom);
}

// Which windows of `window`'s thread hold the activation, the focus and the
// mouse capture, and whether it is in a menu or a move: where input sent to
// the icon went instead, for a failure's message.
inline void describe_input_state(const char* whose, HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) == FALSE) return;
  std::fprintf(stderr, "%s's thread: flags 0x%lx\n", whose, info.flags);
  describe_window("active", info.hwndActive);
  describe_window("focus", info.hwndFocus);
  describe_window("capture", info.hwndCapture);
  describe_window("menu owner", info.hwndMenuOwner);
  describe_window("move or size", info.hwndMoveSize);
}

// What stood between input sent to `icon` and the icon, for a failure's
// message.
inline void describe_desktop(HWND icon) {
  describe_window("foreground", GetForegroundWindow());
  describe_input_state("the icon", icon);
  describe_input_state("the foreground window", GetForegroundWindow());
}

// Whether the window manager has taken in Wine's tray, shown anew for
// `icon`. Wine hides its tray while it holds no icon and shows it again,
// with a new icon window, when one comes. The window manager then moves it
// off the screen's corner, frames it, moves it back and maps it, and gives
// it the focus last. A press or release that Wine reads while the tray is
// away from the pointer goes nowhere, so the first click waits for that
// focus: nothing else can have activated a tray that no click has reached.
inline bool tray_placed(HWND icon) {
  static HWND placed_icon = nullptr;
  if (icon == placed_icon) return true;
  HWND tray = GetAncestor(icon, GA_PARENT);
  RECT r{};
  if (GetForegroundWindow() != tray || GetWindowRect(tray, &r) == FALSE ||
      r.top + GetSystemMetrics(SM_CYCAPTION) <= 0) {
    return false;
  }
  placed_icon = icon;
  return true;
}

// A click at the middle of `target`, once the tray is placed and the window
// there is `target`: input sent before the icon is on the screen would land
// elsewhere.
inline bool click(HWND target, DWORD down, DWORD up) {
  // Read again while waiting: the tray may still be placing the icon.
  POINT middle{};
  const bool there = pump_until([&] {
    RECT r{};
    GetWindowRect(target, &r);
    middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return tray_placed(target) && WindowFromPoint(middle) == target;
  });
  if (!there) {
    std::fprintf(stderr,
                 "the icon's middle (%ld,%ld) is under another window, or the window manager has not taken "
                 "the tray in\n",
                 middle.x, middle.y);
    describe_window("the tray", GetAncestor(target, GA_PARENT));
    describe_window("over it", WindowFromPoint(middle));
    describe_desktop(target);
    return false;
  }
  SetCursorPos(middle.x, middle.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = down;
  input[1].mi.dwFlags = up;
  return SendInput(2, input, sizeof(INPUT)) == 2;
}

// A left click on `target`, as `click` sends it.
inline bool left_click(HWND target) { return click(target, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

}  // namespace tovik::testing

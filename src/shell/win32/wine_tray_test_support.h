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

// A click at the middle of `target`, once the window there is `target`:
// input sent before the icon is on the screen would land elsewhere.
inline bool click(HWND target, DWORD down, DWORD up) {
  // Read again while waiting: the tray may still be placing the icon.
  POINT middle{};
  const bool there = pump_until([&] {
    RECT r{};
    GetWindowRect(target, &r);
    middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return WindowFromPoint(middle) == target;
  });
  if (!there) {
    // Says what stood over the icon, for the test's failure.
    wchar_t name[64] = {};
    RECT r{};
    HWND over = WindowFromPoint(middle);
    GetClassNameW(over, name, 64);
    GetWindowRect(over, &r);
    std::fprintf(stderr,
                 "the icon's middle (%ld,%ld) is under a window of class %ls at (%ld,%ld)-(%ld,%ld)\n",
                 middle.x, middle.y, name, r.left, r.top, r.right, r.bottom);
    return false;
  }
  SetCursorPos(middle.x, middle.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = down;
  input[1].mi.dwFlags = up;
  return SendInput(2, input, sizeof(INPUT)) == 2;
}

// A left click on `target`, sent again, a few times at most, until `heard`
// holds: Wine's tray can drop input that comes while its new icon settles.
template <class Condition>
bool left_click_until(HWND target, Condition&& heard) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!click(target, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP)) return false;
    if (pump_until(heard, std::chrono::seconds(3))) return true;
  }
  return false;
}

}  // namespace tovik::testing

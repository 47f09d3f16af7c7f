// Window "main" on Win32, against Wine's window manager and monitor data.
#include "shell/win32/popup_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/popup_window.h"
#include "shell/win32/main_window_test_support.h"
#include "shell/win32/message_pump_test_support.h"

namespace tovik {
namespace {

using testing::main_window;
using testing::pump_until;

// Gives each test its own popup, whose sink records every event and then passes it to
// hide_on_blur.
class PopupWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(window_.handle(), nullptr); }

  RECT rect() const {
    RECT r{};
    GetWindowRect(window_.handle(), &r);
    return r;
  }

  // Declared before window_ because the sink writes here, possibly during the window's
  // construction; it is also destroyed after the window.
  std::vector<WindowEvent> events_;
  Win32PopupWindow window_{main_window(), [this](const WindowEvent& event) {
                             events_.push_back(event);
                             hide_on_blur(window_, event);
                           }};
};

// Only focus_changed carries a meaningful flag; the other kinds are sent with false, which the
// default matches.
bool has_event(const std::vector<WindowEvent>& events, WindowEventKind kind, bool focused = false) {
  for (const auto& e : events) {
    if (e.kind == kind && e.focused == focused) return true;
  }
  return false;
}

TEST_F(PopupWindow, IsAFramelessTopMostToolWindowCreatedHiddenAtItsLogicalSize) {
  HWND handle = window_.handle();
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  const LONG_PTR ex_style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_VISIBLE));
  // A tool window gets no taskbar button.
  EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(ex_style & WS_EX_APPWINDOW);
  EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
  EXPECT_EQ(window_.is_visible(), false);

  // A missing scale becomes 0 and stops the test at the next line.
  const double scale = window_.scale_factor().value_or(0);
  ASSERT_GT(scale, 0);
  // Rounded as the constructor does it: a scale of 1.5 gives 510 by 840. Without a frame the outer
  // rectangle is the requested size.
  EXPECT_EQ(rect().right - rect().left, std::lround(340 * scale));
  EXPECT_EQ(rect().bottom - rect().top, std::lround(560 * scale));
  wchar_t title[16] = {};
  GetWindowTextW(handle, title, 16);
  EXPECT_STREQ(title, L"Tovik");
  EXPECT_NE(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(PopupWindow, ACloseRequestHidesTheWindowAndKeepsIt) {
  ASSERT_TRUE(window_.show());
  ASSERT_EQ(window_.is_visible(), true);
  // SendMessageW returns once the message is handled, so the checks need no pumping.
  SendMessageW(window_.handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(window_.is_visible(), false);
  EXPECT_TRUE(IsWindow(window_.handle()));
  EXPECT_TRUE(has_event(events_, WindowEventKind::close_requested));
  // Showing again succeeds only while the object still holds its handle.
  EXPECT_TRUE(window_.show());
}

TEST_F(PopupWindow, LosingTheFocusToAnotherWindowHidesIt) {
  ASSERT_TRUE(window_.show());
  window_.set_focus();
  // Waits for the foreground itself instead of relying on what set_focus returned.
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == window_.handle(); }));
  EXPECT_TRUE(has_event(events_, WindowEventKind::focus_changed, true));

  // A visible window of the same thread, so pump_until serves its messages as well as the popup's.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  // The window class does not hide itself on losing the focus; it only reports it, and the sink's
  // hide_on_blur does the hiding.
  EXPECT_TRUE(pump_until([&] { return window_.is_visible() == false; }));
  EXPECT_TRUE(has_event(events_, WindowEventKind::focus_changed, false));
  DestroyWindow(other);
}

TEST_F(PopupWindow, ReportsTheMonitorThatHoldsAPointAndNoneOutsideEveryMonitor) {
  // The primary monitor has its top left corner at the origin by definition.
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(primary, &info));
  const RECT& work = info.rcWork;

  // Ten pixels inside the bottom left corner of the work area.
  std::optional<MonitorInfo> found = window_.monitor_at(work.left + 10, work.bottom - 10);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->work_area.x, work.left);
  EXPECT_EQ(found->work_area.y, work.top);
  EXPECT_EQ(found->work_area.width, static_cast<uint32_t>(work.right - work.left));
  EXPECT_EQ(found->work_area.height, static_cast<uint32_t>(work.bottom - work.top));
  EXPECT_GT(found->scale_factor, 0);

  // With MONITOR_DEFAULTTONULL a point off every monitor gives no monitor, where the nearest one
  // would have given a wrong work area.
  EXPECT_FALSE(window_.monitor_at(-100000, -100000).has_value());
}

TEST_F(PopupWindow, IsPlacedAboveAnIconAtTheBottomRightOfTheWorkArea) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT& work = info.rcWork;
  const int icon = 24;
  const IconRect at_corner{PhysicalPosition{work.right - icon, work.bottom - icon},
                           PhysicalSize{static_cast<uint32_t>(icon), static_cast<uint32_t>(icon)}};

  place_window_near_tray(window_, at_corner);
  const RECT placed = rect();
  const double scale = window_.monitor_at(work.left, work.top)->scale_factor;
  // The size is capped at the work area less 6 pixels on each side. At scale 1.5 the height wanted
  // is 840, but a work area 768 high allows only 756.
  EXPECT_EQ(placed.right - placed.left, std::lround(std::min(340 * scale, work.right - work.left - 12.0)));
  EXPECT_EQ(placed.bottom - placed.top, std::lround(std::min(560 * scale, work.bottom - work.top - 12.0)));
  // 6 pixels above the icon; 6 pixels inside the work area's right edge,
  // since the icon is too near it for the window to be centred on it.
  EXPECT_EQ(placed.bottom, work.bottom - icon - 6);
  // Centred on the icon at scale 1, the right edge would lie at work.right - 12 + 170, which is
  // 158 pixels outside the work area.
  EXPECT_EQ(placed.right, work.right - 6);
  // Placing must not show the window; that is a separate step.
  EXPECT_EQ(window_.is_visible(), false);
}

}  // namespace
}  // namespace tovik

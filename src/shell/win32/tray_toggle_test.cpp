// The popup and its tray icon together under Wine, clicked as a user clicks
// them: the press on the notification area takes the focus from the shown
// popup, which hides on blur before the click's release reaches the icon.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>

#include "config/tray_icon.h"
#include "lib/popup_window.h"
#include "lib/shell/tray.h"
#include "platform/png.h"
#include "shell/win32/main_window_test_support.h"
#include "shell/win32/message_pump_test_support.h"
#include "shell/win32/popup_window.h"
#include "shell/win32/wine_tray_test_support.h"

namespace tovik {

// The test stands in for the warm-up, which would go to the SwitchBot cloud.
void start_connection_warm_up() {}

namespace {

using testing::left_click;
using testing::main_window;
using testing::pump_until;
using testing::wine_tray_icon;

// The application as handle_tray_click sees it: window "main" only, with
// hide_on_blur as its listener.
class PopupApp : public AppServices {
 public:
  Window* window(std::string_view label) override { return label == "main" ? &popup : nullptr; }
  bool request_exit(int) override { return false; }
  [[noreturn]] void exit_now(int) override { std::abort(); }

  Win32PopupWindow popup{main_window(), [this](const WindowEvent& event) { hide_on_blur(popup, event); }};
};

TEST(TrayToggle, EachClickOnTheIconOpensOrClosesThePopup) {
  PopupApp app;
  ASSERT_NE(app.popup.handle(), nullptr);
  auto image = decode_png(tray_icon_png());
  ASSERT_TRUE(image.ok());
  int releases = 0;
  auto icon = build_tray_icon(TrayIconSpec{.id = "tray",
                                           .image = &image.value(),
                                           .tooltip = "Tovik",
                                           .menu = nullptr,
                                           .menu_on_left_click = false,
                                           .on_icon_event =
                                               [&](const TrayEvent& event) {
                                                 releases += event.kind == TrayEventKind::click &&
                                                             event.button == MouseButton::left &&
                                                             event.state == ButtonState::up;
                                                 handle_tray_click(app, event);
                                               },
                                           .on_menu_event = {}});
  ASSERT_TRUE(icon.ok()) << icon.error().message;
  HWND target = nullptr;
  ASSERT_TRUE(pump_until([&] { return (target = wine_tray_icon()) != nullptr && IsWindowVisible(target); }));
  const auto shown = [&] { return app.popup.is_visible() == true; };

  // A click that closes the popup right after the one that opened it comes
  // with a double click for its press; one after a pause, with a press.
  struct Click {
    const char* what;
    bool pause_first;
    bool opens;
  };
  const Click clicks[] = {{"opens", false, true},
                          {"closes at once", false, false},
                          {"opens after a pause", true, true},
                          {"closes after a pause", true, false}};
  int heard = 0;
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.what);
    if (click.pause_first)
      pump_until([] { return false; }, std::chrono::milliseconds(GetDoubleClickTime() + 100));
    // Another program's window taking the focus would close it first.
    if (!click.opens) {
      ASSERT_TRUE(shown()) << "the popup closed before the click: another window took the focus";
    }
    // Whether the popup lost the focus before the release or after it, the
    // release has decided by the time it is heard.
    ++heard;
    ASSERT_TRUE(left_click(target));
    ASSERT_TRUE(pump_until([&] { return releases == heard; })) << "the click was not heard";
    EXPECT_EQ(shown(), click.opens);
    if (click.opens) {
      EXPECT_TRUE(pump_until([&] { return GetForegroundWindow() == app.popup.handle(); }))
          << "the popup did not take the focus";
    }
  }
}

}  // namespace
}  // namespace tovik

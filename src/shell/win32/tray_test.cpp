// The tray icon under Wine on the test desktop. With no XEmbed tray on the
// display, Wine's own notification area (a window of Wine's) holds the
// icon, and clicks sent to it arrive as the taskbar's would.
#include "lib/shell/tray.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "config/tray_icon.h"
#include "platform/png.h"
#include "shell/win32/message_pump_test_support.h"
#include "shell/win32/tray_cleanup.h"
#include "shell/win32/tray_notify.h"
#include "shell/win32/wine_tray_test_support.h"

namespace tovik {
namespace {

using testing::click;
using testing::left_click;
using testing::pump_until;
using testing::wine_tray_icon;

// A key pressed in an open menu, through the menu's own queue, so that it
// does not depend on where the keyboard focus went.
void press_in(HWND menu_window, WPARAM key) {
  PostMessageW(menu_window, WM_KEYDOWN, key, 0);
  PostMessageW(menu_window, WM_KEYUP, key, 0);
}

int count(const std::vector<TrayEvent>& events, TrayEventKind kind, MouseButton button, ButtonState state) {
  int n = 0;
  for (const auto& e : events) n += e.kind == kind && e.button == button && e.state == state;
  return n;
}

TEST(TrayImage, TheBuiltInPngDecodesToBlackOnTransparent) {
  auto image = decode_png(tray_icon_png());
  ASSERT_TRUE(image.ok()) << image.error().message;
  EXPECT_EQ(image.value().width, 44u);
  EXPECT_EQ(image.value().height, 44u);
  ASSERT_EQ(image.value().pixels.size(), 44u * 44 * 4);
  bool transparent = false, opaque = false, black = true;
  for (std::size_t i = 0; i < image.value().pixels.size(); i += 4) {
    const uint8_t* p = &image.value().pixels[i];
    black &= p[0] == 0 && p[1] == 0 && p[2] == 0;
    transparent |= p[3] == 0;
    opaque |= p[3] == 255;
  }
  EXPECT_TRUE(black && transparent && opaque);
  EXPECT_FALSE(decode_png(std::span<const uint8_t>(tray_icon_png().data(), 40)).ok());
}

TEST(TrayIcon, ClicksReachTheHandlerAndTheMenuOpensOnTheRightButton) {
  auto item = create_tray_menu_item("quit", "Quit Tovik");
  ASSERT_TRUE(item.ok());
  auto menu = create_tray_menu({item.value()});
  ASSERT_TRUE(menu.ok());
  auto image = decode_png(tray_icon_png());
  ASSERT_TRUE(image.ok());
  std::vector<TrayEvent> events;
  std::vector<std::string> chosen;
  auto icon = build_tray_icon(TrayIconSpec{
      .id = "tray",
      .image = &image.value(),
      .tooltip = "Tovik",
      .menu = menu.value(),
      .menu_on_left_click = false,
      .on_icon_event = [&](const TrayEvent& e) { events.push_back(e); },
      .on_menu_event = [&](std::string_view id) { chosen.emplace_back(id); },
  });
  ASSERT_TRUE(icon.ok()) << icon.error().message;
  HWND target = nullptr;
  ASSERT_TRUE(pump_until([&] { return (target = wine_tray_icon()) != nullptr && IsWindowVisible(target); }));

  // A left click: the press, then one release (the select message).
  ASSERT_TRUE(left_click(target));
  ASSERT_TRUE(pump_until([&] {
    return count(events, TrayEventKind::click, MouseButton::left, ButtonState::up) == 1;
  })) << count(events, TrayEventKind::click, MouseButton::left, ButtonState::down)
      << " presses, " << events.size() << " events in all";
  EXPECT_EQ(count(events, TrayEventKind::click, MouseButton::left, ButtonState::down), 1);
  EXPECT_TRUE(chosen.empty());
  // Wine cannot tell the icon's rectangle: the anchor point stands in, on
  // the icon.
  RECT icon_rect{};
  GetWindowRect(target, &icon_rect);
  const TrayEvent& up = events.back();
  ASSERT_TRUE(std::holds_alternative<PhysicalPosition>(up.rect.position));
  const auto at = std::get<PhysicalPosition>(up.rect.position);
  EXPECT_TRUE(PtInRect(&icon_rect, POINT{at.x, at.y})) << at.x << "," << at.y;
  EXPECT_EQ(std::get<PhysicalSize>(up.rect.size).width, 0u);

  // A right click on a relabelled item: the clicks reach the handler too,
  // and the menu opens with the new text; the item keeps its id.
  ASSERT_TRUE(item.value()->set_text("Salir de Tovik & más"));
  std::atomic<bool> menu_seen{false};
  std::atomic<bool> pumped{false};
  std::wstring menu_text;
  // Chooses by keyboard once the menu shows. An open menu holds the test's
  // thread in its own loop, so a menu that outlives its bound gets Escape:
  // the test then fails with a message instead of hanging.
  std::thread chooser([&] {
    using Clock = std::chrono::steady_clock;
    const auto give_up = Clock::now() + std::chrono::seconds(20);
    const auto stop = give_up + std::chrono::seconds(40);
    auto escape_after = Clock::time_point::max();
    while (!pumped && Clock::now() < stop) {
      HWND menu_window = FindWindowW(L"#32768", nullptr);
      if (menu_window != nullptr && IsWindowVisible(menu_window)) {
        if (!menu_seen && Clock::now() < give_up) {
          auto shown = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
          wchar_t text[64] = {};
          GetMenuStringW(shown, 0, text, 64, MF_BYPOSITION);
          menu_text = text;
          menu_seen = true;
          press_in(menu_window, VK_DOWN);
          press_in(menu_window, VK_RETURN);
          escape_after = Clock::now() + std::chrono::seconds(5);
        } else if (Clock::now() > std::min(escape_after, give_up)) {
          press_in(menu_window, VK_ESCAPE);
          escape_after = Clock::now() + std::chrono::seconds(1);
        }
      }
      std::this_thread::yield();
    }
  });
  const bool clicked = click(target, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  const bool was_chosen = clicked && pump_until([&] { return !chosen.empty(); });
  pumped = true;
  chooser.join();
  ASSERT_TRUE(clicked);
  if (!menu_seen) testing::describe_desktop(target);
  ASSERT_TRUE(menu_seen) << "right presses heard: "
                         << count(events, TrayEventKind::click, MouseButton::right, ButtonState::down)
                         << ", releases: "
                         << count(events, TrayEventKind::click, MouseButton::right, ButtonState::up)
                         << ", events in all: " << events.size();
  EXPECT_EQ(menu_text, L"Salir de Tovik && más");
  ASSERT_TRUE(was_chosen);
  EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
  EXPECT_EQ(count(events, TrayEventKind::click, MouseButton::right, ButtonState::up), 1);
  EXPECT_EQ(count(events, TrayEventKind::click, MouseButton::left, ButtonState::up), 1);
}

// Passes every call on to Wine's notification area and keeps the icon's data
// of the last one. Once `busy`, an add takes the icon but reports failure, as
// a shell too busy to answer in time (at log-on, or a new Explorer) does.
struct PassingShell {
  bool busy = false;
  NOTIFYICONDATAW last{};

  ShellNotify notify() {
    return [this](DWORD message, NOTIFYICONDATAW& data) {
      last = data;
      const bool done = Shell_NotifyIconW(message, &data) != FALSE;
      return done && !(busy && message == NIM_ADD);
    };
  }
  // Takes the icon out whatever the program thinks, so that a failing case
  // leaves the notification area empty for the next.
  ~PassingShell() { Shell_NotifyIconW(NIM_DELETE, &last); }
  PassingShell() = default;
  PassingShell(const PassingShell&) = delete;
  PassingShell& operator=(const PassingShell&) = delete;
};

TrayIconSpec icon_recording(const RgbaImage& image, std::vector<TrayEvent>& events) {
  return TrayIconSpec{.id = "tray",
                      .image = &image,
                      .tooltip = "Tovik",
                      .menu = nullptr,
                      .menu_on_left_click = false,
                      .on_icon_event = [&events](const TrayEvent& e) { events.push_back(e); },
                      .on_menu_event = {}};
}

bool icon_shown() {
  return pump_until([] { return wine_tray_icon() != nullptr; });
}
bool icon_gone() {
  return pump_until([] { return wine_tray_icon() == nullptr; }, std::chrono::seconds(5));
}

// The icon built with every call passed on to Wine's notification area.
class IconInWinesTray : public ::testing::Test {
 protected:
  void build() {
    auto decoded = decode_png(tray_icon_png());
    ASSERT_TRUE(decoded.ok());
    image_ = std::move(decoded).value();
    auto built = build_tray_icon_over(icon_recording(image_, events_), shell_.notify());
    ASSERT_TRUE(built.ok()) << built.error().message;
    icon_ = std::move(built).value();
  }

  RgbaImage image_;
  std::vector<TrayEvent> events_;
  PassingShell shell_;
  std::shared_ptr<TrayIcon> icon_;
};

// At log-on the shell may take the icon and still let the add time out: the
// program finds the icon there, and takes it out at the end.
TEST_F(IconInWinesTray, AnAddThatTimesOutButTakesTheIconCountsAsAdded) {
  shell_.busy = true;
  ASSERT_NO_FATAL_FAILURE(build());
  EXPECT_TRUE(icon_shown());
  remove_tray_icons();
  EXPECT_TRUE(icon_gone()) << "the icon stayed in the notification area";
}

// Explorer started again, and the add into its new notification area timed
// out though it took the icon: the program still takes it out at the end.
TEST_F(IconInWinesTray, AfterExplorerRestartsAnAddThatTimesOutLeavesTheIconToBeRemoved) {
  ASSERT_NO_FATAL_FAILURE(build());
  ASSERT_TRUE(icon_shown());
  NOTIFYICONDATAW restarted = shell_.last;  // a new Explorer has no icons
  Shell_NotifyIconW(NIM_DELETE, &restarted);
  ASSERT_TRUE(icon_gone());

  shell_.busy = true;
  SendMessageW(shell_.last.hWnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  ASSERT_TRUE(icon_shown());
  remove_tray_icons();
  EXPECT_TRUE(icon_gone()) << "the icon stayed in the notification area";
}

// Win+B, the arrows, then Enter or Space select the icon with the keyboard:
// the notification area sends NIN_KEYSELECT, which is a left click.
TEST_F(IconInWinesTray, AKeyboardSelectionIsALeftClick) {
  ASSERT_NO_FATAL_FAILURE(build());
  PostMessageW(shell_.last.hWnd, shell_.last.uCallbackMessage, MAKEWPARAM(30, 40),
               MAKELPARAM(NIN_KEYSELECT, shell_.last.uID));
  // The pointer, left on the icon's spot by the clicks before, may add
  // events of its own as the icon comes under it: only clicks count here.
  const auto clicks = [&] {
    return std::ranges::count_if(events_, [](const TrayEvent& e) {
      return e.kind == TrayEventKind::click || e.kind == TrayEventKind::double_click;
    });
  };
  ASSERT_TRUE(pump_until([&] { return clicks() > 0; }, std::chrono::seconds(5))) << "nothing heard";
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(count(events_, TrayEventKind::click, MouseButton::left, ButtonState::up), 1);
}

}  // namespace
}  // namespace tovik

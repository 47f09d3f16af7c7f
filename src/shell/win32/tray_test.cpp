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

namespace tovik {
namespace {

using testing::pump_until;

// Wine's icon in its notification area, once it is there.
HWND wine_tray_icon() {
  HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
  return tray != nullptr ? FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr;
}

// A click at the middle of `target`, once the window there is `target`:
// input sent before the icon is on the screen would land elsewhere.
bool click(HWND target, DWORD down, DWORD up) {
  // Read again while waiting: the tray may still be placing the icon.
  POINT middle{};
  const bool there = pump_until([&] {
    RECT r{};
    GetWindowRect(target, &r);
    middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return WindowFromPoint(middle) == target;
  });
  if (!there) return false;
  SetCursorPos(middle.x, middle.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = down;
  input[1].mi.dwFlags = up;
  return SendInput(2, input, sizeof(INPUT)) == 2;
}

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
  // Wine's tray can drop input that comes while its new icon settles: the
  // click is sent again, a few times at most, until any of it is heard.
  const auto heard = [&] {
    return std::ranges::any_of(events, [](const TrayEvent& e) { return e.kind == TrayEventKind::click; });
  };
  for (int attempt = 0; attempt < 5 && !heard(); ++attempt) {
    ASSERT_TRUE(click(target, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP)) << "the icon is not where it says";
    pump_until(heard, std::chrono::seconds(3));
  }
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
  ASSERT_TRUE(menu_seen);
  EXPECT_EQ(menu_text, L"Salir de Tovik && más");
  ASSERT_TRUE(was_chosen);
  EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
  EXPECT_EQ(count(events, TrayEventKind::click, MouseButton::right, ButtonState::up), 1);
  EXPECT_EQ(count(events, TrayEventKind::click, MouseButton::left, ButtonState::up), 1);
}

}  // namespace
}  // namespace tovik

// The tray facility's XEmbed fallback, used when no StatusNotifierWatcher is
// on the session bus: shown by trayer on the test's own display and clicked
// with xdotool.
// GoogleTest first: X11's headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "desktop-fixture/gtk_test_desktop.h"
#include "lib/shell/tray.h"
#include "shell/gtk/gtk_test_support.h"

namespace tovik {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::iterate_until;

// The status icon's window, once trayer has embedded it.
std::optional<GdkRectangle> embedded_icon() {
  std::optional<GdkRectangle> found;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* at = toplevels; at != nullptr; at = at->next) {
    GtkWidget* widget = GTK_WIDGET(at->data);
    if (!GTK_IS_PLUG(widget) || !gtk_plug_get_embedded(GTK_PLUG(widget)) || !gtk_widget_get_mapped(widget))
      continue;
    GdkRectangle area{};
    gdk_window_get_origin(gtk_widget_get_window(widget), &area.x, &area.y);
    area.width = gtk_widget_get_allocated_width(widget);
    area.height = gtk_widget_get_allocated_height(widget);
    if (area.width > 1 && area.height > 1) found = area;
  }
  g_list_free(toplevels);
  return found;
}

bool xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess tool(argv);
  return tool.wait_exit() == 0;
}

std::string centre(int start, int length) { return std::to_string(start + length / 2); }

bool in_the_corner(const GdkRectangle& area) {
  return area.y >= testing::TestDesktop::screen_height - 24 &&
         area.x + area.width >= testing::TestDesktop::screen_width - 8;
}

// Handles every event that the X server has sent so far.
void handle_pending_events() {
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// No StatusNotifierWatcher runs on the desktop's bus.
testing::DesktopEnvironment& test_desktop = testing::use_gtk_test_desktop({.window_manager = false});

// The icon takes its size from its image, as the program's 44 px one.
const RgbaImage tray_image{.width = 44, .height = 44, .pixels = std::vector<std::uint8_t>(44 * 44 * 4, 255)};

std::vector<std::string> trayer_command() {
  return {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "24"};
}

// The icon alone, without a menu or handlers.
TrayIconSpec icon_alone() {
  TrayIconSpec spec;
  spec.id = "tray";
  spec.image = &tray_image;
  spec.tooltip = "Tovik";
  return spec;
}

// An XEmbed tray gets ten seconds to take the icon: at login the panel may
// start a little after the program. Without any tray within them the icon
// could never be reached, nor the program quit: building it fails, with the
// message that ends the program at start-up, once the whole wait is over.
TEST(XembedTrayWait, NoTrayWithinTheWaitIsTheStartUpError) {
  const auto start = std::chrono::steady_clock::now();
  auto icon = build_tray_icon(icon_alone());
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(icon.ok()) << "an icon that no tray took was built";
  EXPECT_EQ(
      icon.error().message,
      "tray: no system tray took the icon: neither a StatusNotifierItem host nor an XEmbed tray is running");
  EXPECT_GE(waited, 10s) << "gave up before the wait was over";
  // However slow the machine, it does end.
  EXPECT_LT(waited, 30s);
}

// A tray that comes half-way through the wait takes the icon.
TEST(XembedTrayWait, ATrayThatComesFiveSecondsLateTakesTheIcon) {
  std::vector<std::string> late_trayer = {"sh", "-c", "sleep 5; exec \"$0\" \"$@\""};
  for (std::string& arg : trayer_command()) late_trayer.push_back(std::move(arg));
  const auto start = std::chrono::steady_clock::now();
  ChildProcess trayer(late_trayer);
  auto icon = build_tray_icon(icon_alone());
  ASSERT_TRUE(icon.ok()) << icon.error().message;
  EXPECT_GE(std::chrono::steady_clock::now() - start, 5s) << "the tray came before its time";
  EXPECT_TRUE(iterate_until([] { return embedded_icon().has_value(); }));
}

class XembedTray : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gdk_display_get_default(), nullptr);
    trayer_ = std::make_unique<ChildProcess>(trayer_command());
    auto item = create_tray_menu_item("quit", "Quit Tovik");
    ASSERT_TRUE(item.ok());
    auto menu = create_tray_menu({item.value()});
    ASSERT_TRUE(menu.ok());
    auto icon = build_tray_icon(TrayIconSpec{
        .id = "tray",
        .image = &tray_image,
        .tooltip = "Tovik",
        .menu = menu.value(),
        .menu_on_left_click = false,
        .on_icon_event =
            [this](const TrayEvent& event) {
              events_.push_back(event);
              areas_at_events_.push_back(embedded_icon());
            },
        .on_menu_event = [this](std::string_view id) { choices_.emplace_back(id); },
    });
    ASSERT_TRUE(icon.ok()) << icon.error().message;
    icon_ = icon.value();
    // trayer embeds the icon at the screen's bottom right corner, then may
    // size it once more.
    ASSERT_TRUE(iterate_until([&] { return (area_ = embedded_icon()) && in_the_corner(*area_); }))
        << "trayer did not embed the icon at the bottom right";
  }

  bool seen(MouseButton button, ButtonState state) const {
    for (const auto& event : events_) {
      if (event.kind == TrayEventKind::click && event.button == button && event.state == state) return true;
    }
    return false;
  }

  std::unique_ptr<ChildProcess> trayer_;
  std::shared_ptr<TrayIcon> icon_;
  std::optional<GdkRectangle> area_;
  std::vector<TrayEvent> events_;
  std::vector<std::optional<GdkRectangle>> areas_at_events_;  // where the icon was as each event came
  std::vector<std::string> choices_;
};

TEST_F(XembedTray, LeftReleaseBringsTheIconRectangleAndAPressAloneNoRelease) {
  ASSERT_TRUE(xdotool({"mousemove", centre(area_->x, area_->width), centre(area_->y, area_->height)}));
  ASSERT_TRUE(xdotool({"mousedown", "1"}));
  ASSERT_TRUE(iterate_until([&] { return seen(MouseButton::left, ButtonState::down); }));
  handle_pending_events();
  EXPECT_FALSE(seen(MouseButton::left, ButtonState::up)) << "a press was passed on as a release";

  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  ASSERT_TRUE(iterate_until([&] { return seen(MouseButton::left, ButtonState::up); }));
  const TrayEvent& release = events_.back();
  const std::optional<GdkRectangle>& area = areas_at_events_.back();
  ASSERT_TRUE(area);
  auto* position = std::get_if<LogicalPosition>(&release.rect.position);
  auto* size = std::get_if<LogicalSize>(&release.rect.size);
  ASSERT_TRUE(position && size);
  EXPECT_EQ(position->x, area->x);
  EXPECT_EQ(position->y, area->y);
  EXPECT_EQ(size->width, area->width);
  EXPECT_EQ(size->height, area->height);
  EXPECT_TRUE(testing::shown_menu_items().empty()) << "a left click opened the menu";
}

TEST_F(XembedTray, RightReleaseOpensTheMenuWhoseItemIsChosenById) {
  ASSERT_TRUE(xdotool({"mousemove", centre(area_->x, area_->width), centre(area_->y, area_->height)}));
  ASSERT_TRUE(xdotool({"click", "3"}));
  std::vector<testing::ShownMenuItem> shown;
  ASSERT_TRUE(iterate_until([&] { return !(shown = testing::shown_menu_items()).empty(); }));
  EXPECT_TRUE(seen(MouseButton::right, ButtonState::up));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].label, "Quit Tovik");

  const GdkRectangle& item = shown[0].on_screen;
  ASSERT_TRUE(xdotool({"mousemove", centre(item.x, item.width), centre(item.y, item.height)}));
  // GTK ignores the first release that comes within half a second of the
  // menu opening; the next one chooses.
  const auto deadline = std::chrono::steady_clock::now() + testing::patience;
  while (choices_.empty() && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(xdotool({"click", "1"}));
    iterate_until([&] { return !choices_.empty(); }, 1s);
  }
  EXPECT_EQ(choices_, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace tovik

#include "lib/popup_window.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "lib/connection_warm_up.h"

namespace tovik {

// The test stands in for the real warm-up: it only counts the starts.
static int warm_ups_started = 0;
void start_connection_warm_up() { ++warm_ups_started; }

namespace {

// Records the window operations in order, answers queries from its fields.
class FakeWindow : public Window {
 public:
  std::optional<bool> visible = false;
  std::optional<double> scale = 1.0;
  std::optional<MonitorInfo> monitor;
  bool size_ok = true;
  std::vector<std::string> calls;
  int32_t asked_x = 0, asked_y = 0;
  uint32_t width = 0, height = 0;
  int32_t x = 0, y = 0;

  std::optional<bool> is_visible() override { return visible; }
  std::optional<double> scale_factor() override { return scale; }
  std::optional<MonitorInfo> monitor_at(int32_t px, int32_t py) override {
    asked_x = px;
    asked_y = py;
    return monitor;
  }
  bool set_size(uint32_t w, uint32_t h) override {
    calls.push_back("size");
    width = w;
    height = h;
    return size_ok;
  }
  bool set_position(int32_t px, int32_t py) override {
    calls.push_back("position");
    x = px;
    y = py;
    return true;
  }
  bool show() override {
    calls.push_back("show");
    visible = true;
    return true;
  }
  bool hide() override {
    calls.push_back("hide");
    visible = false;
    return true;
  }
  bool set_focus() override {
    calls.push_back("focus");
    return true;
  }
};

class FakeApp : public AppServices {
 public:
  FakeWindow main;
  bool has_main = true;
  Window* window(std::string_view label) override { return has_main && label == "main" ? &main : nullptr; }
  bool request_exit(int) override { return true; }
  [[noreturn]] void exit_now(int) override { std::abort(); }
};

IconRect physical_icon(int32_t x, int32_t y, uint32_t w, uint32_t h) {
  return IconRect{PhysicalPosition{x, y}, PhysicalSize{w, h}};
}

struct Placement {
  const char* name;
  double scale;
  WorkArea area;
  IconRect icon;
  uint32_t width, height;
  int32_t x, y;
};

// Failures name the row, not its bytes.
void PrintTo(const Placement& row, std::ostream* out) { *out << row.name; }

class PlacementTable : public testing::TestWithParam<Placement> {};

TEST_P(PlacementTable, SizesAndPlacesTheWindowByTheIcon) {
  const Placement& p = GetParam();
  FakeWindow window;
  window.monitor = MonitorInfo{p.area, p.scale};
  place_window_near_tray(window, p.icon);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"size", "position"}));
  EXPECT_EQ(window.width, p.width);
  EXPECT_EQ(window.height, p.height);
  EXPECT_EQ(window.x, p.x);
  EXPECT_EQ(window.y, p.y);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PlacementTable,
    testing::Values(
        // Bottom taskbar, icon in the middle of the screen's right half.
        Placement{"Bottom", 1.0, {0, 0, 1920, 1032}, physical_icon(1700, 1040, 24, 24), 340, 560, 1542, 466},
        // Icon near the right end: kept 6 pixels inside the work area.
        Placement{
            "RightEnd", 1.0, {0, 0, 1920, 1032}, physical_icon(1900, 1040, 24, 24), 340, 560, 1574, 466},
        // 150 % scaling.
        Placement{"Scaled", 1.5, {0, 0, 2560, 1548}, physical_icon(2550, 1560, 36, 36), 510, 840, 2044, 702},
        // Top taskbar: the window starts 6 pixels below the icon.
        Placement{"Top", 1.0, {0, 40, 1920, 1040}, physical_icon(1700, 4, 24, 24), 340, 560, 1542, 46},
        // A work area smaller than the window: shrunk by the margin.
        Placement{"SmallArea", 1.0, {0, 0, 300, 480}, physical_icon(100, 450, 24, 24), 288, 468, 6, 0},
        // A point (zero-size rectangle), as a StatusNotifierItem host gives it.
        Placement{"Point", 1.0, {0, 0, 1920, 1032}, physical_icon(1712, 1052, 0, 0), 340, 560, 1542, 466},
        // Monitors beside and above the primary: the window stays inside
        // the work area's own edges, wherever the area starts. Right of the
        // primary, icon near the right end:
        Placement{
            "OnTheRight", 1.0, {1920, 0, 1920, 1032}, physical_icon(3820, 1040, 24, 24), 340, 560, 3494, 466},
        // Left of the primary, icon near the right end, then near the left end:
        Placement{
            "OnTheLeft", 1.0, {-1920, 0, 1920, 1032}, physical_icon(-100, 1040, 24, 24), 340, 560, -346, 466},
        Placement{
            "LeftEnd", 1.0, {-1920, 0, 1920, 1032}, physical_icon(-1910, 1040, 24, 24), 340, 560, -1914, 466},
        // Above the primary, with a bottom taskbar:
        Placement{
            "Above", 1.0, {0, -1080, 1920, 1032}, physical_icon(1700, -40, 24, 24), 340, 560, 1542, -614}),
    [](const testing::TestParamInfo<Placement>& row) { return std::string(row.param.name); });

TEST(Placement, LogicalIconRectIsScaledByTheWindowsFactor) {
  FakeWindow window;
  window.scale = 2.0;
  window.monitor = MonitorInfo{{0, 0, 3840, 2064}, 2.0};
  place_window_near_tray(window, IconRect{LogicalPosition{850, 1000}, LogicalSize{12, 12}});
  EXPECT_EQ(window.asked_x, 1712);
  EXPECT_EQ(window.asked_y, 2012);
  EXPECT_EQ(window.width, 680u);
  EXPECT_EQ(window.height, 1120u);
  EXPECT_EQ(window.x, 1712 - 340);
  EXPECT_EQ(window.y, 2000 - 1120 - 6);
}

TEST(Placement, NotANumberAndOutOfRangeCoordinatesSaturate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FakeWindow window;
  window.monitor = MonitorInfo{{0, 0, 1920, 1032}, 1.0};

  // A centre that is not a number asks for the monitor at 0 and places at 0.
  place_window_near_tray(window, IconRect{LogicalPosition{nan, nan}, LogicalSize{24, 24}});
  EXPECT_EQ(window.asked_x, 0);
  EXPECT_EQ(window.asked_y, 0);
  EXPECT_EQ(window.x, 0);
  EXPECT_EQ(window.y, 0);

  // Beyond the 32-bit range the point and the position clamp to it.
  place_window_near_tray(window, IconRect{LogicalPosition{1e12, -1e12}, LogicalSize{24, 24}});
  EXPECT_EQ(window.asked_x, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(window.asked_y, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(window.x, 1920 - 340 - 6);
  EXPECT_EQ(window.y, 6);

  // A monitor scale that is not a number leaves the work-area cap.
  window.monitor = MonitorInfo{{0, 0, 1920, 1032}, nan};
  place_window_near_tray(window, physical_icon(1700, 1040, 24, 24));
  EXPECT_EQ(window.width, 1908u);
  EXPECT_EQ(window.height, 1020u);

  // A negative work-area size gives a size of 0, not a wrapped one.
  window.monitor = MonitorInfo{{0, 0, 4, 4}, 1.0};
  place_window_near_tray(window, physical_icon(1, 1, 1, 1));
  EXPECT_EQ(window.width, 0u);
  EXPECT_EQ(window.height, 0u);
}

TEST(Placement, FailedQueriesOrSizeLeaveTheRestUntouched) {
  FakeWindow no_scale;
  no_scale.scale.reset();
  no_scale.monitor = MonitorInfo{{0, 0, 1920, 1032}, 1.0};
  place_window_near_tray(no_scale, physical_icon(1700, 1040, 24, 24));
  EXPECT_TRUE(no_scale.calls.empty());

  FakeWindow no_monitor;
  place_window_near_tray(no_monitor, physical_icon(1700, 1040, 24, 24));
  EXPECT_TRUE(no_monitor.calls.empty());

  FakeWindow size_refused;
  size_refused.size_ok = false;
  size_refused.monitor = MonitorInfo{{0, 0, 1920, 1032}, 1.0};
  place_window_near_tray(size_refused, physical_icon(1700, 1040, 24, 24));
  EXPECT_EQ(size_refused.calls, std::vector<std::string>{"size"});
}

TrayEvent click(TrayEventKind kind, MouseButton button, ButtonState state) {
  TrayEvent event;
  event.kind = kind;
  event.button = button;
  event.state = state;
  event.rect = physical_icon(1700, 1040, 24, 24);
  return event;
}

TEST(TrayClick, OnlyTheLeftReleaseActs) {
  FakeApp app;
  app.main.monitor = MonitorInfo{{0, 0, 1920, 1032}, 1.0};
  warm_ups_started = 0;
  for (const TrayEvent& event : {
           click(TrayEventKind::click, MouseButton::left, ButtonState::down),
           click(TrayEventKind::click, MouseButton::right, ButtonState::up),
           click(TrayEventKind::click, MouseButton::right, ButtonState::down),
           click(TrayEventKind::click, MouseButton::middle, ButtonState::up),
           click(TrayEventKind::double_click, MouseButton::left, ButtonState::up),
           click(TrayEventKind::enter, MouseButton::left, ButtonState::up),
           click(TrayEventKind::move, MouseButton::left, ButtonState::up),
           click(TrayEventKind::leave, MouseButton::left, ButtonState::up),
       }) {
    handle_tray_click(app, event);
  }
  EXPECT_TRUE(app.main.calls.empty());
  EXPECT_EQ(warm_ups_started, 0);
}

TEST(TrayClick, ReleaseShowsPlacesFocusesAndWarmsUpThenHides) {
  FakeApp app;
  app.main.monitor = MonitorInfo{{0, 0, 1920, 1032}, 1.0};
  warm_ups_started = 0;
  const TrayEvent release = click(TrayEventKind::click, MouseButton::left, ButtonState::up);

  handle_tray_click(app, release);
  EXPECT_EQ(app.main.calls,
            (std::vector<std::string>{"size", "position", "show", "size", "position", "focus"}));
  EXPECT_EQ(warm_ups_started, 1);

  app.main.calls.clear();
  handle_tray_click(app, release);
  EXPECT_EQ(app.main.calls, std::vector<std::string>{"hide"});
  EXPECT_EQ(warm_ups_started, 1);
}

TEST(TrayClick, FailedVisibilityQueryShowsAndMissingWindowDoesNothing) {
  FakeApp app;
  app.main.visible.reset();
  warm_ups_started = 0;
  // No monitor under the icon: shown and focused where it was.
  handle_tray_click(app, click(TrayEventKind::click, MouseButton::left, ButtonState::up));
  EXPECT_EQ(app.main.calls, (std::vector<std::string>{"show", "focus"}));
  EXPECT_EQ(warm_ups_started, 1);

  FakeApp empty;
  empty.has_main = false;
  handle_tray_click(empty, click(TrayEventKind::click, MouseButton::left, ButtonState::up));
  EXPECT_EQ(warm_ups_started, 1);
}

// Where the press on the tray takes the focus from the popup (Windows), the
// popup hides on blur before or after the icon hears of the press; either
// way the click's release must leave it hidden, not show it again. The
// press is a press, or, when the click closes the popup right after the one
// that opened it, the double click that Windows sends in its place (GTK
// sends both).
class ClickOnTheShownPopup : public testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(ClickOnTheShownPopup, LeavesItHiddenThoughThePressHidItOnBlur) {
  const auto [blur_first, press_kind] = GetParam();
  const TrayEvent press = click(TrayEventKind::click, MouseButton::left, ButtonState::down);
  const TrayEvent double_click = click(TrayEventKind::double_click, MouseButton::left, ButtonState::up);
  const TrayEvent release = click(TrayEventKind::click, MouseButton::left, ButtonState::up);
  const std::vector<std::vector<TrayEvent>> second_presses = {{press}, {double_click}, {press, double_click}};
  const WindowEvent blur{WindowEventKind::focus_changed, false};
  FakeApp app;
  app.main.monitor = MonitorInfo{{0, 0, 1920, 1032}, 1.0};
  warm_ups_started = 0;
  handle_tray_click(app, press);
  handle_tray_click(app, release);
  ASSERT_EQ(app.main.visible, true);

  app.main.calls.clear();
  if (blur_first) hide_on_blur(app.main, blur);
  for (const TrayEvent& event : second_presses[press_kind]) handle_tray_click(app, event);
  if (!blur_first) hide_on_blur(app.main, blur);
  handle_tray_click(app, release);
  EXPECT_EQ(app.main.calls, std::vector<std::string>{"hide"});
  EXPECT_EQ(warm_ups_started, 1);

  // The next click opens it again.
  handle_tray_click(app, press);
  handle_tray_click(app, release);
  EXPECT_EQ(app.main.visible, true);
  EXPECT_EQ(warm_ups_started, 2);
}

std::string closing_click_name(const testing::TestParamInfo<std::tuple<bool, int>>& row) {
  static const char* const presses[] = {"Press", "WindowsDoubleClick", "GtkDoubleClick"};
  return std::string(std::get<0>(row.param) ? "BlurBefore" : "BlurAfter") + presses[std::get<1>(row.param)];
}

INSTANTIATE_TEST_SUITE_P(EachOrderAndPress, ClickOnTheShownPopup,
                         testing::Combine(testing::Bool(), testing::Values(0, 1, 2)), closing_click_name);

// Only a press that follows its own hide at once counts as the click that
// closed the popup: one that comes later, or after the popup was hidden in
// another way, opens it. So does a release that no press went before (a
// StatusNotifierItem host's activation, a keyboard selection).
TEST(TrayClick, OtherHidesThanThePressOwnLeaveTheNextClickOpeningThePopup) {
  const TrayEvent press = click(TrayEventKind::click, MouseButton::left, ButtonState::down);
  const TrayEvent release = click(TrayEventKind::click, MouseButton::left, ButtonState::up);
  const WindowEvent blur{WindowEventKind::focus_changed, false};
  struct Case {
    const char* what;
    std::function<void(FakeApp&)> hide_then_click;
  };
  const Case cases[] = {
      {"a click elsewhere, then on the icon half a second later",
       [&](FakeApp& app) {
         hide_on_blur(app.main, blur);
         std::this_thread::sleep_for(std::chrono::milliseconds(600));
         handle_tray_click(app, press);
         handle_tray_click(app, release);
       }},
      {"the page hides it, then a click",
       [&](FakeApp& app) {
         (void)app.main.hide();
         hide_on_blur(app.main, blur);
         handle_tray_click(app, press);
         handle_tray_click(app, release);
       }},
      {"a hide on blur, then a release with no press",
       [&](FakeApp& app) {
         hide_on_blur(app.main, blur);
         handle_tray_click(app, release);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeApp app;
    app.main.visible = true;
    c.hide_then_click(app);
    EXPECT_EQ(app.main.visible, true);
  }
}

TEST(HideOnBlur, HidesOnFocusLossOnly) {
  FakeWindow window;
  for (WindowEventKind kind :
       {WindowEventKind::moved, WindowEventKind::resized, WindowEventKind::close_requested,
        WindowEventKind::destroyed, WindowEventKind::scale_factor_changed, WindowEventKind::files_dropped,
        WindowEventKind::theme_changed}) {
    hide_on_blur(window, WindowEvent{kind, false});
  }
  hide_on_blur(window, WindowEvent{WindowEventKind::focus_changed, true});
  EXPECT_TRUE(window.calls.empty());
  hide_on_blur(window, WindowEvent{WindowEventKind::focus_changed, false});
  EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});
}

}  // namespace
}  // namespace tovik

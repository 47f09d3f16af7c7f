#include "lib/popup_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "lib/connection_warm_up.h"

namespace tovik {
namespace {

using Clock = std::chrono::steady_clock;

// On Windows a press on the notification area takes the focus from the
// popup, which hides on blur before the icon hears of the press, or just
// after. A press that comes this soon after such a hide (Windows' default
// double-click time) is taken for the one that caused it.
constexpr auto same_press = std::chrono::milliseconds(500);

// What the last left press and the last hide on blur leave for the click's
// release; on the UI thread only, like the functions that use it.
struct ClickMemory {
  std::optional<Clock::time_point> hidden_on_blur;
  bool press_found_it_shown = false;
};

ClickMemory& click_memory() {
  static ClickMemory memory;
  return memory;
}

constexpr double logical_width = 340;
constexpr double logical_height = 560;
constexpr double margin = 12;
constexpr double gap = 6;
constexpr double half = 0.5;

// Truncates (or rounds, when the caller rounded first) to an integer type,
// clamping to its range; not-a-number gives 0.
template <class Int>
Int saturate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double highest = static_cast<double>(std::numeric_limits<Int>::max());
  if (value <= lowest) return std::numeric_limits<Int>::min();
  if (value >= highest) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

// min where a not-a-number operand yields the other one.
double min_of_numbers(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

struct Rect {
  double x, y, width, height;
};

Rect physical_rect(const IconRect& icon, double window_scale) {
  Rect rect{};
  if (auto* p = std::get_if<PhysicalPosition>(&icon.position)) {
    rect.x = p->x;
    rect.y = p->y;
  } else {
    const auto& l = std::get<LogicalPosition>(icon.position);
    rect.x = l.x * window_scale;
    rect.y = l.y * window_scale;
  }
  if (auto* s = std::get_if<PhysicalSize>(&icon.size)) {
    rect.width = s->width;
    rect.height = s->height;
  } else {
    const auto& l = std::get<LogicalSize>(icon.size);
    rect.width = l.width * window_scale;
    rect.height = l.height * window_scale;
  }
  return rect;
}

}  // namespace

void place_window_near_tray(Window& window, const IconRect& icon) {
  std::optional<double> window_scale = window.scale_factor();
  if (!window_scale) return;
  const Rect i = physical_rect(icon, *window_scale);
  const double cx = i.x + i.width * half;
  const double cy = i.y + i.height * half;

  std::optional<MonitorInfo> monitor = window.monitor_at(saturate<int32_t>(cx), saturate<int32_t>(cy));
  if (!monitor) return;
  const double ax = monitor->work_area.x;
  const double ay = monitor->work_area.y;
  const double aw = monitor->work_area.width;
  const double ah = monitor->work_area.height;
  const double ms = monitor->scale_factor;

  const double w = std::round(min_of_numbers(logical_width * ms, aw - margin));
  const double h = std::round(min_of_numbers(logical_height * ms, ah - margin));
  if (!window.set_size(saturate<uint32_t>(w), saturate<uint32_t>(h))) return;

  const double mid = ay + ah * half;
  double y = 0;
  if (cy > mid) {
    y = std::max(std::min(i.y, ay + ah) - h - gap, ay);
  } else {
    y = std::max(i.y + i.height, ay) + gap;
  }

  const double lo = ax + gap;
  const double hi = std::max(ax + aw - w - gap, lo);
  double x = cx - w * half;
  if (x < lo) x = lo;
  if (x > hi) x = hi;

  (void)window.set_position(saturate<int32_t>(std::round(x)), saturate<int32_t>(std::round(y)));
}

void handle_tray_click(AppServices& app, const TrayEvent& event) {
  const bool click = event.kind == TrayEventKind::click;
  if ((!click && event.kind != TrayEventKind::double_click) || event.button != MouseButton::left) return;
  Window* window = app.window("main");
  if (window == nullptr) return;
  ClickMemory& memory = click_memory();
  const bool visible = window->is_visible().value_or(false);
  // A press only notes whether the popup was showing when it came: its
  // release toggles from that, so that a click on the icon closes the popup
  // even when the press has already hidden it on blur. The second press of
  // a double click comes as the double click itself (Windows) or beside a
  // press (GTK).
  if (!click || event.state == ButtonState::down) {
    const std::optional<Clock::time_point> hidden = std::exchange(memory.hidden_on_blur, std::nullopt);
    const bool found_shown = visible || (hidden && Clock::now() - *hidden <= same_press);
    memory.press_found_it_shown = (!click && memory.press_found_it_shown) || found_shown;
    return;
  }
  // A hide on blur before the release was this click's, or older.
  memory.hidden_on_blur.reset();
  const bool pressed_while_shown = std::exchange(memory.press_found_it_shown, false);
  if (visible) {
    (void)window->hide();
    return;
  }
  if (pressed_while_shown) return;
  // Placed before showing so that it appears in place, and again after,
  // since some window managers move a window when they map it.
  place_window_near_tray(*window, event.rect);
  (void)window->show();
  place_window_near_tray(*window, event.rect);
  (void)window->set_focus();
  start_connection_warm_up();
}

void hide_on_blur(Window& window, const WindowEvent& event) {
  if (event.kind != WindowEventKind::focus_changed || event.focused) return;
  // Only a hide of a shown popup counts: a hidden one also loses the focus.
  const bool was_shown = window.is_visible().value_or(false);
  (void)window.hide();
  if (was_shown) click_memory().hidden_on_blur = Clock::now();
}

}  // namespace tovik

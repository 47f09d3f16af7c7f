#include "lib/popup_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/connection_warm_up.h"

namespace tovik {
namespace {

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
  if (event.kind != TrayEventKind::click || event.button != MouseButton::left ||
      event.state != ButtonState::up) {
    return;
  }
  Window* window = app.window("main");
  if (window == nullptr) return;
  if (window->is_visible().value_or(false)) {
    (void)window->hide();
    return;
  }
  // Placed before showing so that it appears in place, and again after,
  // since some window managers move a window when they map it.
  place_window_near_tray(*window, event.rect);
  (void)window->show();
  place_window_near_tray(*window, event.rect);
  (void)window->set_focus();
  start_connection_warm_up();
}

void hide_on_blur(Window& window, const WindowEvent& event) {
  if (event.kind == WindowEventKind::focus_changed && !event.focused) (void)window.hide();
}

}  // namespace tovik

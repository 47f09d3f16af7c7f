// A tray icon event as the shell delivers it to the click handler.
#pragma once

#include <cstdint>
#include <variant>

namespace tovik {

enum class TrayEventKind { click, double_click, enter, move, leave };
enum class MouseButton { left, right, middle };
enum class ButtonState { down, up };

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
};
struct LogicalPosition {
  double x = 0;
  double y = 0;
};
struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
struct LogicalSize {
  double width = 0;
  double height = 0;
};

// The icon's rectangle on the screen; each half physical or logical.
struct IconRect {
  std::variant<PhysicalPosition, LogicalPosition> position;
  std::variant<PhysicalSize, LogicalSize> size;
};

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::click;
  MouseButton button = MouseButton::left;  // click kinds only
  ButtonState state = ButtonState::up;     // click only
  IconRect rect;
};

}  // namespace tovik

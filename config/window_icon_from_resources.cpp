#include "config/window_icon.h"
#include "platform/win32/icon_pixels.h"

namespace tovik {

std::optional<WindowIcon> default_window_icon() {
  // Read once; the context keeps a view of the pixels for the process's life.
  static const std::optional<IconPixels> pixels = read_app_icon();
  if (!pixels) return std::nullopt;
  return WindowIcon{pixels->rgba, pixels->width, pixels->height};
}

}  // namespace tovik

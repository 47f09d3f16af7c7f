/*
 * Wraps the generated pixels as a 32 by 32 icon, never empty.
 */
#include "config/built_in_config.h"
#include "config/window_icon.h"

namespace tovik {

std::optional<WindowIcon> default_window_icon() {
  constexpr std::uint32_t size = 32;
  return WindowIcon{app_icon_32_rgba(), size, size};
}

}  // namespace tovik

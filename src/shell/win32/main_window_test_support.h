// For the Win32 shell's tests: the settings of window "main" as the built-in
// configuration gives them.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/shell/app_shell.h"

namespace tovik::testing {

inline WindowSettings main_window() {
  return WindowSettings{.label = "main",
                        .title = "Tovik",
                        .address = "index.html",
                        .width = 340,
                        .height = 560,
                        .resizable = false,
                        .decorations = false,
                        .always_on_top = true,
                        .skip_taskbar = true,
                        .focus = true,
                        .icon = RgbaImage{2, 2, std::vector<uint8_t>(16, 255)}};
}

}  // namespace tovik::testing

// The constants that the build generates from config.json and the icon
// drawings; only generated_context reads them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "config/context.h"

namespace tovik {

extern const Identity built_in_identity;
extern const WindowConfig built_in_window;
extern const std::string_view built_in_csp;

// The application icon at 32 pixels square as RGBA pixels (Linux's default
// window icon).
std::span<const std::uint8_t> app_icon_32_rgba();

}  // namespace tovik

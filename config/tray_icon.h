// The tray image: a 44 by 44 RGBA PNG, black on transparent, drawn at build
// time. The tray decodes it when it builds its icon.
#pragma once

#include <cstdint>
#include <span>

namespace tovik {

std::span<const std::uint8_t> tray_icon_png();

}  // namespace tovik

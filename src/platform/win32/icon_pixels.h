// The program's own icon (icon group 32512 of its resources) at the system's
// standard icon size, as straight RGBA pixels: a window's default icon.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tovik {

struct IconPixels {
  std::vector<std::uint8_t> rgba;  // row by row from the top
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Nothing when the icon cannot be loaded or read, or has no colour bitmap.
std::optional<IconPixels> read_app_icon();

// An icon's colour bitmap (B G R A) as R G B A. When no pixel has any alpha,
// the mask gives it: a clear mask bit (black in `mask_bgra`, the mask read
// as 32-bit pixels) is opaque, a set one transparent.
std::vector<std::uint8_t> icon_rgba(std::span<const std::uint8_t> colour_bgra,
                                    std::span<const std::uint8_t> mask_bgra);

}  // namespace tovik

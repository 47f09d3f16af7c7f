/*
 * Turns the program's icon resource into RGBA pixels. read_app_icon loads the icon at the system's
 * size, takes it apart into a colour and a mask bitmap, reads both through bitmap_pixels and lets
 * icon_rgba merge them. The icon and both bitmaps are GDI objects owned here, so every path after
 * loading has to give them back.
 */
#include "platform/win32/icon_pixels.h"

#include <windows.h>

#include <algorithm>

namespace tovik {
namespace {

// Has to match the icon group's number in the program's resources, or LoadImageW finds nothing.
constexpr int app_icon_id = 32512;

// A bitmap's pixels as 32-bit B G R A, top row first.
std::optional<std::vector<std::uint8_t>> bitmap_pixels(HDC screen, HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // 32-bit rows need no padding, so this is the exact size: 32 by 32 takes 4096 bytes. The cast
  // comes first so that the product is computed in size_t.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  // GetDIBits answers the number of rows it copied; fewer than all counts as failure.
  if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) !=
      height) {
    return std::nullopt;
  }
  return pixels;
}

// GetSystemMetrics answers 0 when it fails, which would otherwise ask for an icon of no size.
int metric_or_32(int index) {
  const int value = GetSystemMetrics(index);
  return value > 0 ? value : 32;
}

}  // namespace

// Works in two passes, because whether the mask is needed is known only after every pixel's alpha
// has been seen. A single non-zero alpha keeps all alphas as they are. Where the mask is shorter
// than the colours, the remaining pixels stay at alpha 0.
std::vector<std::uint8_t> icon_rgba(std::span<const std::uint8_t> colour_bgra,
                                    std::span<const std::uint8_t> mask_bgra) {
  std::vector<std::uint8_t> rgba(colour_bgra.begin(), colour_bgra.end());
  bool any_alpha = false;
  for (std::size_t at = 0; at + 3 < rgba.size(); at += 4) {
    std::swap(rgba[at], rgba[at + 2]);
    any_alpha = any_alpha || rgba[at + 3] != 0;
  }
  if (!any_alpha) {
    for (std::size_t at = 0; at + 3 < rgba.size() && at < mask_bgra.size(); at += 4) {
      // The mask has one bit per pixel and reads back as black or white, so its first byte stands
      // for the whole pixel.
      rgba[at + 3] = mask_bgra[at] == 0 ? 255 : 0;
    }
  }
  return rgba;
}

std::optional<IconPixels> read_app_icon() {
  const int width = metric_or_32(SM_CXICON);
  const int height = metric_or_32(SM_CYICON);
  auto* icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(app_icon_id), IMAGE_ICON, width, height, 0));
  if (icon == nullptr) return std::nullopt;
  ICONINFO parts{};
  const bool have_parts = GetIconInfo(icon, &parts) != 0;
  // GetIconInfo made copies of the bitmaps, so the icon can go before they are read.
  DestroyIcon(icon);
  if (!have_parts) return std::nullopt;

  std::optional<IconPixels> read;
  if (parts.hbmColor != nullptr) {  // a monochrome icon has none, and is not taken
    HDC screen = GetDC(nullptr);
    std::optional<std::vector<std::uint8_t>> colour = bitmap_pixels(screen, parts.hbmColor, width, height);
    std::optional<std::vector<std::uint8_t>> mask = bitmap_pixels(screen, parts.hbmMask, width, height);
    ReleaseDC(nullptr, screen);
    if (colour && mask) {
      read = IconPixels{icon_rgba(*colour, *mask), static_cast<std::uint32_t>(width),
                        static_cast<std::uint32_t>(height)};
    }
  }
  // The copies belong to the caller, and a monochrome icon still has a mask to delete.
  if (parts.hbmColor != nullptr) DeleteObject(parts.hbmColor);
  if (parts.hbmMask != nullptr) DeleteObject(parts.hbmMask);
  return read;
}

}  // namespace tovik

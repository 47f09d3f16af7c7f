// An icon handle made from RGBA pixels, for the window's icon and the tray
// image. Private to the Win32 shell.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "platform/png.h"

namespace tovik {

struct IconDestroy {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroy>;

// Null when the image is empty or its pixel count does not match its size.
IconHandle icon_from_rgba(const RgbaImage& image);

}  // namespace tovik

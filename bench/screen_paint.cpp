/*
 * Grabs the rectangle from the root window again and again, counting pixels that differ from its
 * top-left one, and runs pending main-loop events between grabs.
 */
#include "screen_paint.h"

#include <gtk/gtk.h>

#include <cstring>

namespace tovik::bench {

bool shows_content(const ScreenRect& rect) {
  GdkPixbuf* shot =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width, rect.height);
  if (shot == nullptr) return false;
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  int unlike = 0;
  for (int row = 0; row < rect.height; ++row) {
    for (int column = 0; column < rect.width; ++column) {
      // Compares red, green and blue only, and steps by stride because rows may be padded.
      if (std::memcmp(pixels + row * stride + column * channels, pixels, 3) != 0) ++unlike;
    }
  }
  g_object_unref(shot);
  return unlike > 300;
}

// The time includes the grab that found the content; the limit is checked only before each look,
// so a result can slightly exceed it.
std::optional<double> wait_painted(const ScreenRect& rect, std::chrono::steady_clock::time_point start,
                                   std::chrono::milliseconds limit) {
  while (std::chrono::steady_clock::now() - start < limit) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (shows_content(rect)) {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  }
  return std::nullopt;
}

}  // namespace tovik::bench

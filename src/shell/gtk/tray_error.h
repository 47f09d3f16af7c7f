// The failure of the GTK tray backend. Tray failures end the program
// at start-up, so only their message matters.
#pragma once

#include <glib.h>

#include <string>

#include "core/system_error.h"

namespace tovik {

inline SystemError tray_error(std::string message) { return SystemError{"tray: " + std::move(message)}; }

// Takes over the GLib error and frees it.
inline SystemError tray_error(const std::string& context, GError* error) {
  std::string message = context + ": " + error->message;
  g_error_free(error);
  return tray_error(std::move(message));
}

}  // namespace tovik

// The failure record of the GTK tray backend. Tray failures end the program
// at start-up, so only their message matters.
#pragma once

#include <glib.h>

#include <string>

#include "switchbot/command_error.h"

namespace tovik {

inline CommandError tray_error(std::string message) {
  return CommandError{.kind = "unknown", .code = std::nullopt, .message = "tray: " + std::move(message)};
}

// Takes over the GLib error and frees it.
inline CommandError tray_error(const std::string& context, GError* error) {
  std::string message = context + ": " + error->message;
  g_error_free(error);
  return tray_error(std::move(message));
}

}  // namespace tovik

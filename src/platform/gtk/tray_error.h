// The failure record of the GTK tray backend. Tray failures end the program
// at start-up, so only their message matters.
#pragma once

#include <string>

#include "switchbot/command_error.h"

namespace tovik {

inline CommandError tray_error(std::string message) {
  return CommandError{.kind = "unknown", .code = std::nullopt, .message = "tray: " + std::move(message)};
}

}  // namespace tovik

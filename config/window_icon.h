// The windows' default icon: the application icon at the system's standard
// icon size. Linux carries it drawn into the program; Windows reads it from
// the program file's own icon group 32512.
#pragma once

#include <optional>

#include "config/context.h"

namespace tovik {

// Nothing when it cannot be read: the window then has no icon of its own.
std::optional<WindowIcon> default_window_icon();

}  // namespace tovik

// Start at login for the current user. Linux: an XDG autostart entry.
#pragma once

#include "switchbot/result.h"

namespace tovik {

// True when the program is registered to start at login.
Result<bool> autostart_is_enabled();
// Registers the running program file, with no launch arguments.
Result<Done> autostart_enable();
Result<Done> autostart_disable();

}  // namespace tovik

// Start at login for the current user. Linux: an XDG autostart entry.
#pragma once

#include "core/result.h"
#include "core/system_error.h"

namespace tovik {

// True when the program is registered to start at login.
Result<bool, SystemError> autostart_is_enabled();
// Registers the running program file, with no launch arguments.
Result<Done, SystemError> autostart_enable();
Result<Done, SystemError> autostart_disable();

}  // namespace tovik

// The XDG autostart entry that starts the program at login. Private to the
// Linux autostart backend; its own header so that a test can read an entry
// back with GLib, and enable for a program file that it replaces or removes.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "core/system_error.h"

namespace tovik {

// The whole entry for the program file at `program`.
std::string autostart_entry(std::string_view program);

// autostart_enable for the program file that `self` names, a link of /proc
// to an open file (autostart_enable passes /proc/self/exe).
Result<Done, SystemError> autostart_enable_for(const char* self);

}  // namespace tovik

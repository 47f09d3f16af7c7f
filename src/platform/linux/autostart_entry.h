// The XDG autostart entry that starts the program at login. Private to the
// Linux autostart backend; its own header so that a test can read an entry
// back with GLib.
#pragma once

#include <string>
#include <string_view>

namespace tovik {

// The whole entry for the program file at `program`.
std::string autostart_entry(std::string_view program);

}  // namespace tovik

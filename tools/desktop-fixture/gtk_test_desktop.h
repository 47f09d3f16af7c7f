// For tests that run GTK in their own process: the process's test desktop,
// whose display GTK opens once it stands. GTK keeps it open to the end: GDK
// ends the process when its display goes away while it still reads events,
// and nothing runs the main context once the desktop has begun to stop.
#pragma once

#include <gtk/gtk.h>

#include "desktop-fixture/desktop_environment.h"

namespace tovik::testing {

inline DesktopEnvironment& use_gtk_test_desktop(TestDesktop::Options options = {}) {
  return use_test_desktop(options, [] { return gtk_init_check(nullptr, nullptr) != FALSE; });
}

}  // namespace tovik::testing

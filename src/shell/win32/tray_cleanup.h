// Taking the tray icons out of the notification area before the process
// ends at once. Private to the Win32 shell.
#pragma once

namespace tovik {

// On the UI thread; the icons' handles stay valid but show nothing.
void remove_tray_icons();

}  // namespace tovik

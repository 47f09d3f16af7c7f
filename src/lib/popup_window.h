// Showing, placing and hiding the popup window "main" next to the tray icon.
#pragma once

#include "lib/shell/app_services.h"
#include "lib/shell/tray_event.h"

namespace tovik {

// A release of the left button toggles the popup; showing it starts one
// connection warm-up. A click whose press found the popup shown, or came
// right after the popup hid on blur, leaves it hidden.
void handle_tray_click(AppServices& app, const TrayEvent& event);
void place_window_near_tray(Window& window, const IconRect& icon);
// Hides the window once it has lost the keyboard focus.
void hide_on_blur(Window& window, const WindowEvent& event);

}  // namespace tovik

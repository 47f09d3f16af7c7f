// The tray icon "tray" with its one-item menu, made by the shell's setup hook.
#pragma once

#include <string_view>

#include "core/result.h"
#include "core/system_error.h"
#include "lib/shell/app_services.h"

namespace tovik {

// Creates the "quit" item, the menu, registers TrayLabels and builds the
// icon. An error is fatal at start-up: the program never runs without it.
Result<Done, SystemError> setup_tray(AppServices& app);
void handle_menu_event(AppServices& app, std::string_view item_id);

}  // namespace tovik

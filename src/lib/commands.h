// The commands of the router's table. Each takes the call's responder and
// answers it exactly once, itself or from a task it starts.
#pragma once

#include "lib/app_services.h"
#include "lib/dispatch_command.h"

namespace tovik::commands {

// Answer at once, on the UI thread.
void system_language(CommandCall& call, AppServices& app);
void label_tray(CommandCall& call, AppServices& app);
void quit_app(CommandCall& call, AppServices& app);

}  // namespace tovik::commands

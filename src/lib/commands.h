// The commands of the router's table. Each takes the call's responder and
// answers it exactly once, itself or from a task it starts.
#pragma once

#include "lib/dispatch_command.h"
#include "lib/shell/app_services.h"

namespace tovik::commands {

// Return at once and answer later, from the HTTPS client's thread or a task.
void api_request(CommandCall& call, AppServices& app);

// Start one task on the task runtime and return at once.
void save_credentials(CommandCall& call, AppServices& app);
void warm_up(CommandCall& call, AppServices& app);

// Answer before returning, on the UI thread.
void has_credentials(CommandCall& call, AppServices& app);
void clear_credentials(CommandCall& call, AppServices& app);
void system_language(CommandCall& call, AppServices& app);
void label_tray(CommandCall& call, AppServices& app);
void quit_app(CommandCall& call, AppServices& app);

}  // namespace tovik::commands

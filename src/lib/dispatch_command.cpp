#include "lib/dispatch_command.h"

#include <string_view>
#include <utility>

#include "lib/command_call.h"
#include "lib/commands.h"

namespace tovik {

namespace {

using Command = void (*)(CommandCall&, AppServices&);

// Names match exactly: same bytes, case-sensitive, no trimming.
constexpr std::pair<std::string_view, Command> command_table[] = {
    {"api_request", commands::api_request},
    {"save_credentials", commands::save_credentials},
    {"has_credentials", commands::has_credentials},
    {"clear_credentials", commands::clear_credentials},
    {"warm_up", commands::warm_up},
    {"system_language", commands::system_language},
    {"label_tray", commands::label_tray},
    {"quit_app", commands::quit_app},
};

}  // namespace

Dispatch dispatch_command(CommandCall& call, AppServices& app) {
  for (const auto& [name, command] : command_table) {
    if (call.name != name) continue;
    try {
      command(call, app);
    } catch (...) {
      // No exception may reach the shell's bridge. A call not yet answered
      // is refused; one already answered, or handed to a task, is left be.
      refuse_call(call, "the command failed unexpectedly");
    }
    return Dispatch::handled;
  }
  return Dispatch::not_handled;
}

}  // namespace tovik

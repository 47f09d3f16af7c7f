#include "lib/dispatch_command.h"

#include <string_view>
#include <utility>

#include "lib/commands.h"

namespace tovik {

namespace {

using Command = void (*)(CommandCall&, AppServices&);

// Names match exactly: same bytes, case-sensitive, no trimming.
constexpr std::pair<std::string_view, Command> command_table[] = {
    {"system_language", commands::system_language},
    {"label_tray", commands::label_tray},
    {"quit_app", commands::quit_app},
};

}  // namespace

Dispatch dispatch_command(CommandCall& call, AppServices& app) {
  for (const auto& [name, command] : command_table) {
    if (call.name == name) {
      command(call, app);
      return Dispatch::handled;
    }
  }
  return Dispatch::not_handled;
}

}  // namespace tovik

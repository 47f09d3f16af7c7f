// The commands that reach the shell and the platform: the language, the tray
// menu's text and the exit.
#include <optional>
#include <string>
#include <utility>

#include "lib/command_call.h"
#include "lib/commands.h"
#include "lib/system_language.h"

namespace tovik::commands {

void system_language(CommandCall& call, AppServices&) {
  std::move(call.responder).resolve(tovik::system_language());
}

void label_tray(CommandCall& call, AppServices& app) {
  TrayLabels* labels = app.tray_labels();
  if (labels == nullptr) return refuse_call(call, "the tray menu is not set up");
  std::optional<std::string> quit = text_argument(call, "quit");
  if (!quit) return;
  // The menu has no item that "open" would name; it is read so that a call
  // without it is refused like any other bad call, and then dropped.
  if (!text_argument(call, "open")) return;
  if (labels->quit_item) (void)labels->quit_item->set_text(*quit);  // a failed relabel is dropped
  std::move(call.responder).resolve(nullptr);
}

void quit_app(CommandCall& call, AppServices& app) {
  if (!app.request_exit(0)) app.exit_now(0);
  std::move(call.responder).resolve(nullptr);
}

}  // namespace tovik::commands

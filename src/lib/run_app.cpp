#include "lib/run_app.h"

#include <cstdlib>

#include "config/context.h"
#include "lib/dispatch_command.h"
#include "lib/popup_window.h"
#include "lib/setup_tray.h"
#include "lib/shell_facilities.h"
#include "platform/app_shell.h"
#include "platform/fatal.h"

namespace tovik {
namespace {

ShellContext shell_context(const Context& context) {
  ShellContext shell;
  shell.window = WindowSettings{std::string(context.window.label), std::string(context.window.title),
                                std::string(context.window.url), context.window.width, context.window.height};
  shell.csp = context.csp;
  shell.identifier = context.identity.identifier;
  shell.page_files = [assets = context.assets](std::string_view path) -> std::optional<PageFile> {
    const EmbeddedAsset* found = find_embedded_asset(assets, path);
    if (found == nullptr) return std::nullopt;
    return PageFile{std::string(found->content_type), decompress_asset(*found)};
  };
  shell.permissions = context.permissions;
  shell.invoke_key = new_invoke_key();
  return shell;
}

}  // namespace

void run_app() { run_app_with(embedded_assets(), dispatch_command); }

void run_app_with(std::span<const EmbeddedAsset> assets, CommandHandler commands) {
  AppBuilder builder;
  builder.facility(link_opener_facility());
  builder.facility(autostart_facility());
  builder.setup(setup_tray).command_handler(std::move(commands)).window_event_listener(hide_on_blur);
  // The configuration is built on a thread with a large stack, as the shell
  // expects of it, and complete before the application is built.
  Context context = build_context_on_large_stack(assets);
  Result<std::unique_ptr<App>> app = std::move(builder).build(shell_context(context));
  if (!app) fatal("error while running Tovik: " + app.error().message);
  std::exit(app.value()->run());
}

}  // namespace tovik

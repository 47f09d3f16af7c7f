#include "lib/run_app.h"

#include "config/context.h"
#include "lib/dispatch_command.h"
#include "lib/popup_window.h"
#include "lib/setup_tray.h"
#include "lib/shell/app_shell.h"
#include "lib/shell_facilities.h"
#include "platform/fatal.h"

namespace tovik {
namespace {

ShellContext shell_context(const Context& context) {
  ShellContext shell;
  const WindowConfig& window = context.window;
  shell.window = WindowSettings{
      .label = std::string(window.label),
      .title = std::string(window.title),
      .address = std::string(window.url),
      .width = window.width,
      .height = window.height,
      .resizable = window.resizable,
      .decorations = window.decorations,
      .always_on_top = window.always_on_top,
      .skip_taskbar = window.skip_taskbar,
      .focus = window.focus,
      .icon = std::nullopt,
  };
  if (const auto& icon = context.default_window_icon) {
    shell.window.icon = RgbaImage{icon->width, icon->height, {icon->rgba.begin(), icon->rgba.end()}};
  }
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
  Result<std::unique_ptr<App>, SystemError> app = std::move(builder).build(shell_context(context));
  if (!app) fatal("error while running Tovik: " + app.error().message);
  // The one way the program ends: at once, with no static destructor or
  // exit handler run under the threads that may still work.
  end_process(app.value()->run());
}

}  // namespace tovik

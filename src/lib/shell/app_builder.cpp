/*
 * Gathers the application's parts and hands them to make_app in build. The facilities and the
 * command handler wait in a shared block until make_handler is called with the application's
 * services and the page origin; they then move into the router that takes the bridge messages. The
 * builder gives its parts away in build, so it serves for one application.
 */
#include "lib/shell/app_shell.h"

namespace tovik {

AppBuilder& AppBuilder::facility(std::unique_ptr<ShellFacility> facility) {
  facilities_.push_back(std::move(facility));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::command_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::window_event_listener(WindowEventListener listener) {
  listeners_.push_back(std::move(listener));
  return *this;
}

Result<std::unique_ptr<App>, SystemError> AppBuilder::build(ShellContext context) && {
  if (context.permissions == nullptr) return SystemError{"no permission set"};
  // Shared, since std::function copies what it holds and the facilities
  // cannot be copied; the handler is made once.
  struct RouterParts {
    std::string invoke_key;
    const PermissionSet* permissions;
    CommandHandler commands;
    std::vector<std::unique_ptr<ShellFacility>> facilities;
  };
  // The key is copied, not moved, and this must come before make_app, which takes the whole
  // context.
  auto parts = std::make_shared<RouterParts>(RouterParts{
      context.invoke_key, context.permissions, std::move(command_handler_), std::move(facilities_)});
  MakeMessageHandler make_handler = [parts](AppServices& app,
                                            std::string_view page_origin) -> MessageHandler {
    auto router =
        std::make_shared<BridgeRouter>(parts->invoke_key, std::string(page_origin), *parts->permissions,
                                       std::move(parts->commands), std::move(parts->facilities), app);
    // Copies of this handler share one router, which lives as long as the last of them.
    return [router](const BridgeMessage& message, Responder responder) {
      router->route(message, std::move(responder));
    };
  };
  return make_app(std::move(context), std::move(setup_), std::move(listeners_), make_handler);
}

}  // namespace tovik

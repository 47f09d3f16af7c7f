/*
 * Gathers the parts of an application through chained calls: facilities and window listeners add
 * up in call order, while a later setup hook or command handler replaces the earlier one.
 */
#include "platform/app_shell.h"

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

}  // namespace tovik

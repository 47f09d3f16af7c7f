// Where a message of the page's bridge goes: checked for the invoke key and
// the calling page's origin, then to the shell's own window operation, to a
// registered facility (each after the permission check) or to the command
// handler. Portable: each shell backend only delivers messages and replies.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/permission_set.h"
#include "lib/dispatch_command.h"
#include "lib/responder.h"
#include "lib/shell/app_services.h"

namespace tovik {

// A facility the page reaches as "name|operation", e.g. "autostart|enable".
class ShellFacility {
 public:
  virtual ~ShellFacility() = default;
  virtual std::string_view name() const = 0;
  // Called on the UI thread for a granted operation; answers exactly once.
  virtual void call(std::string_view operation, const nlohmann::json& args, Responder responder) = 0;
};

using CommandHandler = std::function<Dispatch(CommandCall&, AppServices&)>;

struct BridgeMessage {
  std::string_view json;       // {"key":…, "command":…, "args":{…}}
  std::string_view frame_uri;  // the address of the page that sent it
  std::string_view window_label;
};

// How deep a message of the page may nest, the message itself counting one.
// The deepest the page sends is a command's body inside its arguments inside
// the message, with at most one value nested in the body: 4. A deeper
// message is refused before it is read into values, whose copies and
// writing out recurse once per level; 32 levels of that are nothing to the
// stack of any thread that handles a call.
inline constexpr std::size_t max_message_depth = 32;

class BridgeRouter {
 public:
  BridgeRouter(std::string invoke_key, std::string app_origin, const PermissionSet& permissions,
               CommandHandler commands, std::vector<std::unique_ptr<ShellFacility>> facilities,
               AppServices& app);

  void route(const BridgeMessage& message, Responder responder);

 private:
  void shell_operation(std::string_view operation, const nlohmann::json& args, std::string_view window_label,
                       Responder responder);

  std::string invoke_key_;
  std::string app_origin_;
  const PermissionSet& permissions_;
  CommandHandler commands_;
  std::vector<std::unique_ptr<ShellFacility>> facilities_;
  AppServices& app_;
};

// 16 random bytes as 32 lower-case hex digits.
std::string new_invoke_key();

}  // namespace tovik

/*
 * Takes one message from the page, refuses it or passes it on, and hands its responder to
 * whichever step gives the answer. Nesting depth is checked on the raw text before parsing; the
 * key, the calling page's origin and the shape of the message follow. A name containing '|' goes
 * through the permission check to a window operation or a facility, and other names go to the
 * command handler. The last function makes the random key that messages have to carry.
 */
#include "lib/bridge_router.h"

#include <array>
#include <cstddef>

#include "core/input_excerpt.h"
#include "lib/json_depth.h"
#include "lib/permission_check.h"
#include "platform/random.h"

namespace tovik {
namespace {

using nlohmann::json;

// Compares without stopping at the first difference, so that the time taken
// says nothing about how much of a guessed key was right.
bool same_key(std::string_view a, std::string_view b) {
  // The loop below indexes both texts by the first one's size, so the sizes must agree.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool on_origin(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/';
}

// The view points into args, so it is valid only while args is alive and unchanged. An absent
// argument and one of another type both give nothing.
std::optional<std::string_view> text_arg(const json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get_ref<const std::string&>();
}

}  // namespace

// The permissions and the application are kept by reference and must outlive the router.
BridgeRouter::BridgeRouter(std::string invoke_key, std::string app_origin, const PermissionSet& permissions,
                           CommandHandler commands, std::vector<std::unique_ptr<ShellFacility>> facilities,
                           AppServices& app)
    : invoke_key_(std::move(invoke_key)),
      app_origin_(std::move(app_origin)),
      permissions_(permissions),
      commands_(std::move(commands)),
      facilities_(std::move(facilities)),
      app_(app) {}

void BridgeRouter::route(const BridgeMessage& message, Responder responder) {
  if (!json_depth_within(message.json, max_message_depth)) {
    return std::move(responder).reject(
        CommandError{"invalid_request", std::nullopt,
                     "the request nests more than " + std::to_string(max_message_depth) + " levels deep"});
  }
  // Parsing without exceptions turns malformed text into a discarded value, which the object test
  // refuses along with arrays and numbers.
  json body = json::parse(message.json, nullptr, false);
  if (!body.is_object()) return std::move(responder).reject_text("refused: the message is not an object");
  auto key = body.find("key");
  if (key == body.end() || !key->is_string() || !same_key(key->get_ref<const std::string&>(), invoke_key_)) {
    return std::move(responder).reject_text("refused: the message does not carry the invoke key");
  }
  if (!on_origin(message.frame_uri, app_origin_)) {
    return std::move(responder).reject_text("refused: the calling page is not the program's own");
  }
  auto command = body.find("command");
  if (command == body.end() || !command->is_string()) {
    return std::move(responder).reject_text("refused: the message names no command");
  }
  json args = json::object();
  if (auto given = body.find("args"); given != body.end() && !given->is_null()) {
    if (!given->is_object())
      return std::move(responder).reject_text("refused: the arguments are not an object");
    args = std::move(*given);
  }
  // This refers into body, which is not touched again; only the separate "args" member has been
  // moved out.
  const std::string& name = command->get_ref<const std::string&>();
  if (name.find('|') != std::string::npos) {
    return shell_operation(name, args, message.window_label, std::move(responder));
  }
  CommandCall call{name, std::move(args), std::move(responder)};
  // An empty handler is tested first because calling it would throw. A handler that reports
  // not_handled must leave the responder in the call, since the refusal is sent through it.
  if (!commands_ || commands_(call, app_) == Dispatch::not_handled) {
    std::move(call.responder).reject_text("unknown command " + input_excerpt(name));
  }
}

void BridgeRouter::shell_operation(std::string_view operation, const json& args,
                                   std::string_view window_label, Responder responder) {
  std::optional<std::string_view> url = text_arg(args, "url");
  ShellCall call{operation, window_label, true, url};
  // The check comes before any window or facility is looked up, so a refused caller does not learn
  // whether the target exists.
  if (auto refusal = check_permission(permissions_, call)) return std::move(responder).reject_text(*refusal);

  if (operation == "window|hide") {
    std::optional<std::string_view> label = text_arg(args, "label");
    if (!label) return std::move(responder).reject_text("window|hide needs the window's label");
    Window* window = app_.window(*label);
    if (window == nullptr) return std::move(responder).reject_text("no window " + input_excerpt(*label));
    if (!window->hide()) return std::move(responder).reject_text("the window could not be hidden");
    return std::move(responder).resolve(nullptr);
  }
  // For "autostart|enable" the name is the first 9 characters and the operation starts at 10. The
  // separator is present because route sends only such names here.
  std::string_view facility_name = operation.substr(0, operation.find('|'));
  for (auto& facility : facilities_) {
    if (facility->name() == facility_name) {
      return facility->call(operation.substr(facility_name.size() + 1), args, std::move(responder));
    }
  }
  // Reached when the operation is granted but no registered facility has its name.
  std::move(responder).reject_text(std::string(operation) + " is not available");
}

std::string new_invoke_key() {
  std::array<std::byte, 16> bytes{};
  random_bytes(bytes);
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (std::byte b : bytes) {
    // High digit first: the byte 0xa7 becomes "a7".
    key.push_back(digits[std::to_integer<unsigned>(b) >> 4]);
    key.push_back(digits[std::to_integer<unsigned>(b) & 0xf]);
  }
  return key;
}

}  // namespace tovik

/*
 * Looks up string arguments in a call's JSON and turns refusals, errors and results into the
 * answer that its responder gives.
 */
#include "lib/command_call.h"

#include <utility>

namespace tovik {

std::optional<std::string> text_argument(CommandCall& call, std::string_view key) {
  if (call.args.is_object()) {
    auto found = call.args.find(key);
    if (found != call.args.end() && found->is_string()) return found->get<std::string>();
  }
  // An absent key, a null, a number and args that are no object all end here; an empty string does
  // not.
  refuse_call(call, "argument \"" + std::string(key) + "\" is missing or not a string");
  return std::nullopt;
}

void refuse_call(CommandCall& call, std::string_view reason) {
  std::move(call.responder).reject_text(call.name + ": " + std::string(reason));
}

void answer(Responder responder, Result<JsonText> result) {
  if (result) {
    std::move(responder).resolve(std::move(result).value());
  } else {
    std::move(responder).reject(result.error());
  }
}

}  // namespace tovik

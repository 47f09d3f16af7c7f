// Reading a command's arguments and answering the call. A missing or
// ill-typed argument ends the call with the bridge's plain-text refusal,
// which names the command and the argument; the caller then does nothing
// more for that call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "lib/dispatch_command.h"
#include "lib/responder.h"

namespace tovik {

// The text argument `key`, exactly as sent (no trimming); nullopt after
// refusing the call.
std::optional<std::string> text_argument(CommandCall& call, std::string_view key);

// Refuses the call with `<command>: <reason>`.
void refuse_call(CommandCall& call, std::string_view reason);

// Resolves with the value, or rejects with the error record.
void answer(Responder responder, Result<JsonText> result);

}  // namespace tovik

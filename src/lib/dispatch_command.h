// The command router: the single handler the shell's bridge calls for every
// command of the page that is not one of the shell's own.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "lib/responder.h"
#include "lib/shell/app_services.h"

namespace tovik {

struct CommandCall {
  std::string name;
  nlohmann::json args;  // one JSON object, keyed by parameter name
  Responder responder;
};

enum class Dispatch { handled, not_handled };

// Called on the UI thread, one call at a time. handled: the router took the
// responder and it, or a task it started, answers it exactly once.
// not_handled: the responder is untouched and the shell rejects the call with
// its own plain-text message naming the command.
Dispatch dispatch_command(CommandCall& call, AppServices& app);

}  // namespace tovik

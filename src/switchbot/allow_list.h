// The five request shapes the program may send to SwitchBot. Checked before
// anything else happens to a request, so a refused one costs no I/O.
#pragma once

#include <optional>
#include <string_view>

#include "core/command_error.h"

namespace tovik {

// Nothing when the method and path form an allowed request; otherwise the
// "invalid_request" error that names them exactly as received.
std::optional<CommandError> check_allowed(std::string_view method, std::string_view path);

}  // namespace tovik

// The native side's one failure record, and the JSON form the page receives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovik {

struct CommandError {
  std::string_view kind;        // static text: "not_configured", "network", ...
  std::optional<int64_t> code;  // only for kind "api": SwitchBot's statusCode
  std::string message;          // English

  bool operator==(const CommandError&) const = default;
};

// {"code":…,"kind":…,"message":…}: "code" is null unless the kind is "api".
nlohmann::json command_error_json(const CommandError& error);

}  // namespace tovik

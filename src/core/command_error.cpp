#include "core/command_error.h"

namespace tovik {

nlohmann::json command_error_json(const CommandError& error) {
  // nlohmann's object keeps its keys sorted: "code", "kind", "message".
  return nlohmann::json{
      {"code", error.code ? nlohmann::json(*error.code) : nlohmann::json(nullptr)},
      {"kind", error.kind},
      {"message", error.message},
  };
}

}  // namespace tovik

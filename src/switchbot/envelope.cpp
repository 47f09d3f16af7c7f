// parse_envelope: the reading of SwitchBot's answer envelope.
#include <cstdint>
#include <limits>
#include <string>

#include "switchbot/signed_request.h"

namespace tovik {
namespace {

using nlohmann::json;

CommandError bad_response(std::string message) { return {"bad_response", std::nullopt, std::move(message)}; }

// Only a JSON integer within the signed 64-bit range counts; 100.0, "100"
// and null do not.
std::optional<int64_t> status_code_of(const json& envelope) {
  auto it = envelope.find("statusCode");
  if (it == envelope.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    auto value = it->get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(value);
  }
  if (it->is_number_integer()) return it->get<int64_t>();
  return std::nullopt;
}

std::optional<std::string> message_of(const json& envelope) {
  auto it = envelope.find("message");
  if (it == envelope.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

Result<json> parse_envelope(uint16_t http_status, std::string_view body) {
  std::string status_text = "HTTP " + std::to_string(http_status);
  json envelope = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (envelope.is_discarded()) return bad_response(status_text + ": unexpected response from SwitchBot");
  if (!envelope.is_object() || envelope.empty()) return bad_response(status_text);

  std::optional<int64_t> status_code = status_code_of(envelope);
  std::optional<std::string> message = message_of(envelope);
  if (!status_code) return bad_response(message ? *message : status_text);
  if (*status_code == 100) {
    auto it = envelope.find("body");
    return it == envelope.end() ? json(nullptr) : std::move(*it);
  }
  return CommandError{"api", status_code, message.value_or("")};
}

}  // namespace tovik

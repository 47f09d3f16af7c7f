// Any answer body under any HTTP status: parse_envelope, which reads the
// envelope in one pass of its own, must give exactly what a reading by the
// JSON library gives: the same error, or a body text that the library reads
// as the same value. The text it reads must be valid UTF-8, and raw bytes
// that are not are refused.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/utf8.h"
#include "switchbot/signed_request.h"

namespace {

using nlohmann::json;

tovik::CommandError bad_response(std::string message) {
  return {"bad_response", std::nullopt, std::move(message)};
}

// The envelope's rules, read through a whole JSON document.
tovik::Result<json> reference(uint16_t http_status, std::string_view body) {
  std::string status_text = "HTTP " + std::to_string(http_status);
  // The library stops reading at a NUL byte as at the end of the text; a
  // JSON text holds none, inside a string or out.
  if (body.find('\0') != std::string_view::npos) {
    return bad_response(status_text + ": unexpected response from SwitchBot");
  }
  json envelope = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (envelope.is_discarded()) return bad_response(status_text + ": unexpected response from SwitchBot");
  if (!envelope.is_object() || envelope.empty()) return bad_response(status_text);
  std::optional<int64_t> code;
  if (auto it = envelope.find("statusCode"); it != envelope.end()) {
    if (it->is_number_unsigned() && it->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())) {
      code = static_cast<int64_t>(it->get<uint64_t>());
    } else if (it->is_number_integer() && !it->is_number_unsigned()) {
      code = it->get<int64_t>();
    }
  }
  std::optional<std::string> message;
  if (auto it = envelope.find("message"); it != envelope.end() && it->is_string()) {
    message = it->get<std::string>();
    if (message->empty()) message.reset();
  }
  if (!code) return bad_response(message ? *message : status_text);
  if (*code == 100) {
    auto it = envelope.find("body");
    return it == envelope.end() ? json(nullptr) : *it;
  }
  return tovik::CommandError{"api", code, message.value_or("")};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto status = static_cast<uint16_t>(data[0] << 8 | data[1]);
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  // The client repairs only what this check refuses: whatever else it
  // reads from raw bytes must be valid UTF-8 already.
  tovik::Result<tovik::JsonText> raw = tovik::parse_envelope(status, bytes);
  if ((raw.ok() || raw.error().kind != "bad_response") && !tovik::is_valid_utf8(bytes)) std::abort();

  std::string text = tovik::to_valid_utf8(bytes);
  if (tovik::to_valid_utf8(text) != text) std::abort();  // repaired text needs no more repair

  tovik::Result<tovik::JsonText> ours = tovik::parse_envelope(status, text);
  tovik::Result<json> expected = reference(status, text);
  if (ours.ok() != expected.ok()) std::abort();
  if (ours.ok()) {
    json value = json::parse(ours.value().text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || value != expected.value()) std::abort();
  } else if (!(ours.error() == expected.error())) {
    std::abort();
  }
  return 0;
}

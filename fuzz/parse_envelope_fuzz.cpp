// Any answer body under any HTTP status: parse_envelope must give a value or
// one of its two error kinds, and the text it reads must be valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/utf8.h"
#include "switchbot/signed_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto status = static_cast<uint16_t>(data[0] << 8 | data[1]);
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  std::string text = tovik::to_valid_utf8(bytes);
  if (tovik::to_valid_utf8(text) != text) std::abort();  // repaired text needs no more repair
  try {
    (void)nlohmann::json(text).dump();  // throws on invalid UTF-8
  } catch (const nlohmann::json::exception&) {
    std::abort();
  }

  tovik::Result<nlohmann::json> result = tovik::parse_envelope(status, text);
  if (!result.ok()) {
    const tovik::CommandError& error = result.error();
    bool api = error.kind == "api" && error.code.has_value();
    bool bad = error.kind == "bad_response" && !error.code.has_value() && !error.message.empty();
    if (!api && !bad) std::abort();
  }
  return 0;
}

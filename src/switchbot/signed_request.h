// The program's whole client of the SwitchBot cloud API v1.1: the five
// allowed requests, signed, sent on the shared HTTPS client.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/credentials.h"
#include "core/json_text.h"
#include "core/result.h"

namespace tovik {

struct ApiRequest {
  std::string method;
  std::string path;
  std::optional<nlohmann::json> body;  // absent: no body
  Credentials credentials;
};

// The answer's body member, as the text SwitchBot sent it (after the repair
// of invalid UTF-8), or the failure. Runs off the caller's thread. The future
// is ready at once for a request that the allow-list refuses; otherwise
// within the client's 15 s deadline.
// Safe to call from any number of threads at once. Never call get() on the
// UI thread.
std::future<Result<JsonText>> signed_request(ApiRequest request);

// The same, answered through a callback instead of a future: at once for a
// request that the allow-list refuses, otherwise on the HTTPS client's own
// thread as soon as the answer is in, so that no thread waits for it. Keep
// the callback short.
using ApiAnswer = std::function<void(Result<JsonText>)>;
void signed_request(ApiRequest request, ApiAnswer on_answer);

// Reads a SwitchBot answer envelope, in one pass over its text; on success
// the body member's text (JSON null when there is none). Pure. A text with
// invalid UTF-8 anywhere is refused as "bad_response".
Result<JsonText> parse_envelope(uint16_t http_status, std::string_view body);

}  // namespace tovik

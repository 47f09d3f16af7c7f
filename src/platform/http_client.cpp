/*
 * Builds the failures that every HTTP backend reports alike, for an unsendable header value and
 * for an oversized answer.
 */
#include "platform/http_client.h"

#include <algorithm>
#include <string>

namespace tovik {

std::optional<HttpFailure> refused_header_value(const HttpRequest& request) {
  for (const auto& [name, value] : request.headers) {
    const bool sendable = std::all_of(value.begin(), value.end(), [](char c) {
      auto byte = static_cast<unsigned char>(c);
      // Line breaks fall outside this range, so a value cannot start a header line of its own.
      return byte == '\t' || (byte >= 32 && byte <= 126);
    });
    if (!sendable) return HttpFailure{true, false, "Invalid value for header " + name};
  }
  return std::nullopt;
}

HttpFailure answer_too_long() {
  // The shift turns bytes into MiB: 4194304 >> 20 is 4.
  return HttpFailure{false, false,
                     "The answer is longer than " + std::to_string(max_answer_bytes >> 20) + " MiB", true};
}

}  // namespace tovik

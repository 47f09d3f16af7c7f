// The header lines of the page's GET /devices as the program sends them, so
// that the plain libcurl yardstick sends the same request: the substitute
// cloud then reads and records the same bytes for both sides.
#pragma once

#include <string>
#include <vector>

#include "core/credentials.h"

namespace tovik::bench {

// Built once by the program's own signing, with the client's user-agent;
// the time and nonce are those of that one request.
std::vector<std::string> signed_request_lines(const Credentials& credentials);

}  // namespace tovik::bench

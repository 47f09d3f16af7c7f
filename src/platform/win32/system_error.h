// The text Windows gives for one of its error codes, for failure
// descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovik {

// "<what>: <the system's message> (error <code>)"; the code alone when the
// system has no message for it.
std::string system_error_text(std::string_view what, std::uint32_t code);

}  // namespace tovik

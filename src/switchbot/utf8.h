// Turning bytes from the network into text that is valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tovik {

// Each invalid sequence (its longest start that could still have become a
// valid character) becomes one U+FFFD; valid text passes unchanged.
std::string to_valid_utf8(std::string_view bytes);

// Whether to_valid_utf8 would change nothing.
bool is_valid_utf8(std::string_view bytes);

}  // namespace tovik

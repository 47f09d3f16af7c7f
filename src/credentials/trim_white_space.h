// Trimming of pasted credentials.
#pragma once

#include <string_view>

namespace tovik {

// The text without the characters of Unicode's White_Space property at
// either end. Bytes that are not well-formed UTF-8 are never trimmed.
std::string_view trim_white_space(std::string_view text);

}  // namespace tovik

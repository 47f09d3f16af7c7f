// Base64 (RFC 4648): the standard alphabet with "+" and "/", padded with "=".
// The project's own, so that both platforms encode alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tovik {

std::string base64(std::span<const std::uint8_t> bytes);

}  // namespace tovik

// HMAC-SHA256 (RFC 2104) from the platform's own cryptography: OpenSSL on
// Linux, BCrypt on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tovik {

using HmacSha256 = std::array<std::uint8_t, 32>;

// A key longer than SHA-256's 64-byte block is hashed first, as RFC 2104
// asks. A failing implementation is fatal.
HmacSha256 hmac_sha256(std::string_view key, std::string_view text);

}  // namespace tovik

// The pieces of a request signature: nonce and HMAC-SHA256 in Base64.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tovik {

// A version-4 UUID in its 36-character lower-case form, made from 16 random
// bytes (the version and variant bits are overwritten).
std::string uuid_v4_text(std::array<std::byte, 16> bytes);

// A fresh nonce from the system's random source.
std::string new_nonce();

// HMAC-SHA256 of text keyed with key (a key longer than 64 bytes is hashed
// first), in padded standard Base64: always 44 characters.
std::string hmac_sha256_base64(std::string_view key, std::string_view text);

// The `sign` header: the token, t and nonce joined, keyed with the secret.
std::string request_signature(std::string_view token, std::string_view t, std::string_view nonce,
                              std::string_view secret);

}  // namespace tovik

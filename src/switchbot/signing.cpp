/*
 * Makes a request's random nonce and the signature that covers it. The caller must send the very
 * nonce it signs, since request_signature returns only the signature.
 */
#include "switchbot/signing.h"

#include <string>

#include "platform/hmac_sha256.h"
#include "platform/random.h"
#include "switchbot/base64.h"

namespace tovik {

std::string uuid_v4_text(std::array<std::byte, 16> bytes) {
  // The masks keep the random low bits and the ORs set the fixed ones: 0xFF becomes 0x4F here and
  // 0xBF in byte 8.
  bytes[6] = (bytes[6] & std::byte{0x0F}) | std::byte{0x40};
  bytes[8] = (bytes[8] & std::byte{0x3F}) | std::byte{0x80};
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    auto value = std::to_integer<unsigned>(bytes[i]);
    text.push_back(hex[value >> 4]);
    text.push_back(hex[value & 0x0F]);
  }
  return text;
}

std::string new_nonce() {
  std::array<std::byte, 16> bytes{};
  random_bytes(bytes);
  return uuid_v4_text(bytes);
}

std::string hmac_sha256_base64(std::string_view key, std::string_view text) {
  return base64(hmac_sha256(key, text));
}

std::string request_signature(std::string_view token, std::string_view t, std::string_view nonce,
                              std::string_view secret) {
  std::string text;
  // Nothing separates the parts, so their order and exact bytes decide the signature.
  text.append(token).append(t).append(nonce);
  return hmac_sha256_base64(secret, text);
}

}  // namespace tovik

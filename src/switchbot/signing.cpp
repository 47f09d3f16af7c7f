#include "switchbot/signing.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

#include "platform/fatal.h"
#include "platform/random.h"

namespace tovik {

std::string uuid_v4_text(std::array<std::byte, 16> bytes) {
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
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  // OpenSSL hashes a key longer than the block size itself, as RFC 2104 asks.
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest,
           &digest_length) == nullptr) {
    fatal("HMAC-SHA256 failed");
  }
  std::string encoded(4 * ((digest_length + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, static_cast<int>(digest_length));
  return encoded;
}

std::string request_signature(std::string_view token, std::string_view t, std::string_view nonce,
                              std::string_view secret) {
  std::string text;
  text.append(token).append(t).append(nonce);
  return hmac_sha256_base64(secret, text);
}

}  // namespace tovik

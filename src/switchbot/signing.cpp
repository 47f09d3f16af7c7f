#include "switchbot/signing.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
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

namespace {

struct MacContextFree {
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

// OpenSSL 3 looks the algorithms up anew on every one-shot HMAC call, which
// costs more than the HMAC itself; each thread keeps one prepared context.
EVP_MAC_CTX* hmac_sha256_context() {
  thread_local const std::unique_ptr<EVP_MAC_CTX, MacContextFree> context = [] {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr) fatal("HMAC is not available");
    EVP_MAC_CTX* made = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);  // the context keeps its own reference
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
        OSSL_PARAM_construct_end(),
    };
    if (made == nullptr || EVP_MAC_CTX_set_params(made, params) != 1) fatal("HMAC-SHA256 is not available");
    return std::unique_ptr<EVP_MAC_CTX, MacContextFree>(made);
  }();
  return context.get();
}

}  // namespace

std::string hmac_sha256_base64(std::string_view key, std::string_view text) {
  static const unsigned char no_key = 0;  // a null key would mean "keep the last one"
  const auto* key_bytes = key.empty() ? &no_key : reinterpret_cast<const unsigned char*>(key.data());
  EVP_MAC_CTX* context = hmac_sha256_context();
  unsigned char digest[EVP_MAX_MD_SIZE];
  size_t digest_length = 0;
  // The key is hashed first when longer than the block size, as RFC 2104 asks.
  if (EVP_MAC_init(context, key_bytes, key.size(), nullptr) != 1 ||
      EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1 ||
      EVP_MAC_final(context, digest, &digest_length, sizeof digest) != 1) {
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

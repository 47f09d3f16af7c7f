#include "platform/hmac_sha256.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>

#include "platform/fatal.h"
#include "platform/linux/openssl_init.h"

namespace tovik {
namespace {

struct MacContextFree {
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

// OpenSSL 3 looks the algorithms up anew on every one-shot HMAC call, which
// costs more than the HMAC itself; each thread keeps one prepared context.
EVP_MAC_CTX* hmac_sha256_context() {
  thread_local const std::unique_ptr<EVP_MAC_CTX, MacContextFree> context = [] {
    init_openssl_without_exit_handler();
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

HmacSha256 hmac_sha256(std::string_view key, std::string_view text) {
  static const unsigned char no_key = 0;  // a null key would mean "keep the last one"
  const auto* key_bytes = key.empty() ? &no_key : reinterpret_cast<const unsigned char*>(key.data());
  EVP_MAC_CTX* context = hmac_sha256_context();
  HmacSha256 digest{};
  size_t digest_length = 0;
  if (EVP_MAC_init(context, key_bytes, key.size(), nullptr) != 1 ||
      EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1 ||
      EVP_MAC_final(context, digest.data(), &digest_length, digest.size()) != 1 ||
      digest_length != digest.size()) {
    fatal("HMAC-SHA256 failed");
  }
  return digest;
}

}  // namespace tovik

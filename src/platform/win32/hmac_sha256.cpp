#include "platform/hmac_sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include "platform/fatal.h"

namespace tovik {
namespace {

// One provider for the process: its handle is safe to share between threads,
// and opening it is the costly part.
BCRYPT_ALG_HANDLE hmac_provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
      fatal("HMAC-SHA256 is not available");
    }
    return opened;
  }();
  return provider;
}

}  // namespace

HmacSha256 hmac_sha256(std::string_view key, std::string_view text) {
  static UCHAR no_key = 0;  // BCrypt wants a buffer even for an empty key
  auto* key_bytes = key.empty() ? &no_key : reinterpret_cast<PUCHAR>(const_cast<char*>(key.data()));
  BCRYPT_HASH_HANDLE hash = nullptr;
  HmacSha256 digest{};
  // BCrypt hashes a key longer than the block size first, as RFC 2104 asks.
  const bool done =
      BCRYPT_SUCCESS(BCryptCreateHash(hmac_provider(), &hash, nullptr, 0, key_bytes,
                                      static_cast<ULONG>(key.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())),
                                    static_cast<ULONG>(text.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  if (hash != nullptr) BCryptDestroyHash(hash);
  if (!done) fatal("HMAC-SHA256 failed");
  return digest;
}

}  // namespace tovik

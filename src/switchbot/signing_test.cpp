#include "switchbot/signing.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <regex>

namespace tovik {
namespace {

TEST(Signing, HmacMatchesRfc4231) {
  EXPECT_EQ(hmac_sha256_base64("Jefe", "what do ya want for nothing?"),
            "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
  // A 131-byte key is hashed before use.
  EXPECT_EQ(
      hmac_sha256_base64(std::string(131, '\xAA'), "Test Using Larger Than Block-Size Key - Hash Key First"),
      "YOQxWR7gtn8Niiaqy/W3f44LxiE3KMUUBUYEDw7jf1Q=");
}

std::string sha256(const std::string& text) {
  std::string digest(SHA256_DIGEST_LENGTH, '\0');
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
         reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

TEST(Signing, KeysAbove64BytesAreHashedAndOthersUsedDirectly) {
  const std::string key65(65, 'k');
  const std::string key64(64, 'k');
  EXPECT_EQ(hmac_sha256_base64(key65, "x"), hmac_sha256_base64(sha256(key65), "x"));
  EXPECT_NE(hmac_sha256_base64(key64, "x"), hmac_sha256_base64(sha256(key64), "x"));
}

TEST(Signing, SignatureCoversTokenTimeAndNonceInOrder) {
  EXPECT_EQ(request_signature("token", "1700000000000", "00000000-0000-4000-8000-000000000000", "secret"),
            "oFqawGNeNC7OJCitCNCAbed+goVyK5Wixl7BuglpLuU=");
}

TEST(Signing, NonceIsVersion4UuidText) {
  std::array<std::byte, 16> ones{};
  ones.fill(std::byte{0xFF});
  EXPECT_EQ(uuid_v4_text(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(uuid_v4_text({}), "00000000-0000-4000-8000-000000000000");

  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::string first = new_nonce();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_NE(first, new_nonce());
}

}  // namespace
}  // namespace tovik

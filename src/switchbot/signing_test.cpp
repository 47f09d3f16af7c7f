/*
 * Compares signatures with fixed texts, so that a change in key handling or joining order shows at
 * once; fresh nonces are random, so only their form and difference are checked.
 */
#include "switchbot/signing.h"

#include <gtest/gtest.h>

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

TEST(Signing, KeysAbove64BytesAreHashedAndOthersUsedDirectly) {
  // SHA-256 of the 65-byte key, as a key of its own.
  const std::string key65_digest =
      "\xf3\x9c\xdc\x25\x84\x75\x8c\x99\xcf\x81\xc1\xf4\x1d\x25\x72\xf5"
      "\x4e\x17\x06\x6a\xff\xfc\x9d\x18\x7a\xea\xfe\x5f\x7c\xbe\x21\x22";
  EXPECT_EQ(hmac_sha256_base64(std::string(65, 'k'), "x"), "dQkso+4rMHRwwidpe0Kz5lN2qjuumPtaH3t1NtqpWIo=");
  // Same result as above: the 32-byte digest is short enough to serve as the key unhashed.
  EXPECT_EQ(hmac_sha256_base64(key65_digest, "x"), "dQkso+4rMHRwwidpe0Kz5lN2qjuumPtaH3t1NtqpWIo=");
  // 64 bytes is SHA-256's block size, the longest key used as it is.
  EXPECT_EQ(hmac_sha256_base64(std::string(64, 'k'), "x"), "+RxMQDYl+waRDvk5mSZbvS1iuursb/NkVUmMwST+PmY=");
}

TEST(Signing, EmptyKeyAndTextAreSigned) {
  EXPECT_EQ(hmac_sha256_base64("", ""), "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0=");
}

TEST(Signing, SignatureCoversTokenTimeAndNonceInOrder) {
  EXPECT_EQ(request_signature("token", "1700000000000", "00000000-0000-4000-8000-000000000000", "secret"),
            "oFqawGNeNC7OJCitCNCAbed+goVyK5Wixl7BuglpLuU=");
}

TEST(Signing, NonceIsVersion4UuidText) {
  std::array<std::byte, 16> ones{};
  // All ones show which bits are cleared, all zeros which are set: byte 8 gives bf and 80.
  ones.fill(std::byte{0xFF});
  EXPECT_EQ(uuid_v4_text(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(uuid_v4_text({}), "00000000-0000-4000-8000-000000000000");

  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::string first = new_nonce();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  // With 122 random bits, two equal nonces mean a broken random source, not bad luck.
  EXPECT_NE(first, new_nonce());
}

}  // namespace
}  // namespace tovik

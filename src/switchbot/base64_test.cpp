/*
 * Checks the encoder against known pairs that cover the empty input, every remainder of a length
 * divided by three, and alphabet indices 62 and 63.
 */
#include "switchbot/base64.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tovik {
namespace {

TEST(Base64, EncodesTheRfc4648Vectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/"},  // the last two letters of the alphabet
  };
  for (const auto& [plain, encoded] : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(plain.data());
    // The length is passed explicitly, since the view carries it.
    EXPECT_EQ(base64({bytes, plain.size()}), encoded) << plain;
  }
}

}  // namespace
}  // namespace tovik

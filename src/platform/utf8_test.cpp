#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(Utf8Test, Utf16LengthOfWellFormedText) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("ab"), 2u);
  EXPECT_EQ(utf16_length("\xC3\xA9\xE3\x81\x82"), 2u);  // é あ
  EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);      // one surrogate pair
  EXPECT_EQ(utf16_length(std::string_view("\0", 1)), 1u);
}

TEST(Utf8Test, RejectsMalformedSequences) {
  const char* malformed[] = {
      "\x80",              // lone continuation byte
      "\xC3",              // truncated
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong "/"
      "\xED\xA0\x80",      // UTF-16 surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",
      "a\xE3\x81",  // truncated at the end
  };
  for (const char* text : malformed) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_FALSE(utf16_length(text).has_value());
  }
}

TEST(Utf8Test, DecodesBackwardsOnlyWholeSequences) {
  const std::string text = "a\xE3\x81\x82";
  auto last = decode_utf8_before(text, text.size());
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->value, U'\u3042');
  EXPECT_EQ(last->length, 3u);
  EXPECT_FALSE(decode_utf8_before(text, text.size() - 1).has_value());  // ends inside the sequence
  EXPECT_FALSE(decode_utf8_before("\x82\x82\x82\x82\x82", 5).has_value());
  EXPECT_FALSE(decode_utf8_before("", 0).has_value());
}

}  // namespace
}  // namespace tovik

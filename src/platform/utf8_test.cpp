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

constexpr const char* fffd = "\xEF\xBF\xBD";

TEST(ToValidUtf8, ReplacesEachInvalidSequenceOnce) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       std::string("a") + fffd + "b"},
      {"\xC3", fffd},  // cut short at the end
      {"\xE6\x97"
       "x",
       std::string(fffd) + "x"},                          // a truncated sequence is one replacement
      {"\xC0\xAF", std::string(fffd) + fffd},             // overlong lead bytes never start a sequence
      {"\xE0\x80\x80", std::string(fffd) + fffd + fffd},  // overlong three-byte form
      {"\xED\xA0\x80", std::string(fffd) + fffd + fffd},  // a surrogate
      {"\xF4\x90\x80\x80", std::string(fffd) + fffd + fffd + fffd},  // above U+10FFFF
      {"\x80\x80", std::string(fffd) + fffd},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(to_valid_utf8(in), out);
    EXPECT_EQ(is_valid_utf8(in), in == out);
  }
}

TEST(Utf16, ConvertsBothWaysAndRefusesWhatHasNoCounterpart) {
  using namespace std::string_literals;
  const std::pair<std::u16string, std::string> same[] = {
      {u""s, ""s},
      {u"en-US"s, "en-US"s},
      {u"caf\u00e9 \u65e5"s, "caf\xC3\xA9 \xE6\x97\xA5"s},
      {u"\U0001F600"s, "\xF0\x9F\x98\x80"s},  // a surrogate pair
      {u"a\0b"s, "a\0b"s},
  };
  for (const auto& [utf16, utf8] : same) {
    EXPECT_EQ(utf16_to_utf8(utf16), utf8);
    EXPECT_EQ(utf8_to_utf16(utf8), utf16);
  }
  for (const std::u16string& unpaired : {u"\xD800"s, u"x\xDC00y"s, u"\xD800\xD800"s}) {
    EXPECT_FALSE(utf16_to_utf8(unpaired).has_value());
  }
  EXPECT_FALSE(utf8_to_utf16("a\xFF").has_value());
}

}  // namespace
}  // namespace tovik

/*
 * Checks the stored form of credentials in both directions: the exact bytes written, the variants
 * that read back to the same pair, and the texts that must give nothing. The cases are tables run
 * through one loop, with the text traced so that a failure names its case.
 */
#include "credentials/stored_text.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(StoredTextTest, WritesCompactObjectTokenFirst) {
  struct Case {
    Credentials credentials;
    std::string_view text;
  };
  // Raw literals leave backslashes alone, so bytes such as 0x7f stand in ordinary literals joined
  // to them. The NUL needs the constructor with a length, as one from a plain C string would stop
  // before it.
  const Case cases[] = {
      {{"tok", "sec"}, R"({"token":"tok","secret":"sec"})"},
      {{"a\"b\\c", "x/y"}, R"({"token":"a\"b\\c","secret":"x/y"})"},
      {{"\n\r\t\b\f", std::string("\x01\x1f\x7f", 3)},
       R"({"token":"\n\r\t\b\f","secret":"\u0001\u001f)"
       "\x7f"
       R"("})"},
      {{std::string("\0", 1), "\xC3\xA9\xF0\x9F\x98\x80"},
       R"({"token":"\u0000","secret":")"
       "\xC3\xA9\xF0\x9F\x98\x80"
       R"("})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(stored_text(c.credentials), c.text);
    EXPECT_TRUE(read_stored_text(c.text) == c.credentials) << "the written text must read back";
  }
}

TEST(StoredTextTest, ReadsObjectInEitherOrderWithExtraMembersAndArrayOfTwo) {
  const Credentials expected{"T", "S"};
  const std::string_view texts[] = {
      R"({"token":"T","secret":"S"})",
      R"({"secret":"S","token":"T"})",
      " \t\r\n{ \"token\" : \"T\" , \"secret\" : \"S\" } \n",
      R"({"version":2,"token":"T","extra":{"token":"x","secret":"y"},"secret":"S","list":[1]})",
      R"({"\u0074oken":"\u0054","secret":"S"})",
      R"(["T","S"])",
  };
  for (auto text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(read_stored_text(text) == expected);
  }
}

TEST(StoredTextTest, AnythingElseIsUnreadable) {
  // A repeated key is refused even when both values agree, as with the two equal secrets here.
  const std::string_view texts[] = {
      "",
      "plain token text",
      R"({"token":"T"})",
      R"({"secret":"S"})",
      R"({"token":"T","secret":5})",
      R"({"token":null,"secret":"S"})",
      R"({"token":"T","secret":"S","token":"U"})",
      R"({"token":"T","secret":"S","secret":"S"})",
      R"(["T"])",
      R"(["T","S","U"])",
      R"(["T",1])",
      R"("T")",
      "42",
      "null",
      R"({"token":"T","secret":"S"}x)",
      R"({"token":"T","secret":"S"}{})",
      "\xEF\xBB\xBF{\"token\":\"T\",\"secret\":\"S\"}",
      "\f{\"token\":\"T\",\"secret\":\"S\"}",
      "\xC2\xA0[\"T\",\"S\"]",
      R"({"token":"T","secret":"S",})",
      "/* c */[\"T\",\"S\"]",
      "[\"T\",\"\xFF\"]",
  };
  for (auto text : texts) {
    // Some texts hold control bytes or malformed UTF-8, which PrintToString makes legible in the
    // trace.
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_FALSE(read_stored_text(text).has_value());
  }
}

}  // namespace
}  // namespace tovik

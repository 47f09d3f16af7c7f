/*
 * Checks trimming against a table of white-space characters and against look-alikes and broken
 * sequences that must stay. Both tests build their input around a small core and compare the whole
 * result, so trimming too much fails as well as trimming too little.
 */
#include "credentials/trim_white_space.h"

#include <gtest/gtest.h>

#include <string>

namespace tovik {
namespace {

// Every White_Space character, as UTF-8.
const char* const white_space[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

TEST(TrimWhiteSpaceTest, TrimsEveryWhiteSpaceCharacterAtBothEnds) {
  for (const char* space : white_space) {
    SCOPED_TRACE(::testing::PrintToString(std::string(space)));
    // Doubling the character and mixing in a line feed makes the trimming loop run more than once
    // at each end, while the space inside "a b" must survive.
    const std::string text = std::string(space) + space + "a b" + space + "\n" + space;
    EXPECT_EQ(trim_white_space(text), "a b");
    EXPECT_EQ(trim_white_space(std::string(space) + space), "");
  }
}

TEST(TrimWhiteSpaceTest, KeepsCharactersOutsideWhiteSpaceAndMalformedBytes) {
  const char* const kept[] = {
      "\xE2\x80\x8B",  // zero width space
      "\xEF\xBB\xBF",  // byte-order mark
      "\xE1\xA0\x8E",  // Mongolian vowel separator
      "\x85",          // the byte of U+0085 without its lead
      "\xC2",          // truncated sequence
      "\x1F",
  };
  for (const char* edge : kept) {
    SCOPED_TRACE(::testing::PrintToString(std::string(edge)));
    // The plain spaces added outside must go, and trimming must then stop at the kept edge: for
    // the byte 0x85 the result is 0x85, x, 0x85.
    const std::string text = std::string(edge) + "x" + edge;
    EXPECT_EQ(trim_white_space(" " + text + " "), text);
  }
}

}  // namespace
}  // namespace tovik

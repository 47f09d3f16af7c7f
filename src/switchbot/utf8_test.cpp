#include "switchbot/utf8.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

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

}  // namespace
}  // namespace tovik

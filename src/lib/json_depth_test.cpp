#include "lib/json_depth.h"

#include <string>

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(JsonDepth, CountsTheBracketsOfArraysAndObjectsOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t depth;  // as deep as it nests
  } cases[] = {
      {"7", 0},
      {R"("[{[{")", 0},
      {"{}", 1},
      {"[[],[],{}]", 2},
      {R"({"a":{"b":[1,{"c":[]}]},"d":[]})", 5},
      {R"(["[[[", "]]]]]]", [[]]])", 3},
      // An escaped quote does not end the string; an escaped backslash does
      // not escape the quote after it.
      {R"(["\"[[[["])", 1},
      {R"(["\\", [[]]])", 3},
      {R"(["\\\"[[", []])", 2},
      {std::string(60'000, '[') + std::string(60'000, ']'), 60'000},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(json_depth_within(c.text, c.depth)) << c.text.substr(0, 40);
    if (c.depth > 0) {
      EXPECT_FALSE(json_depth_within(c.text, c.depth - 1)) << c.text.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace tovik

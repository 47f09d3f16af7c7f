/*
 * Runs input_excerpt over inputs shorter than, at and beyond the 64-byte limit and compares each
 * result with the exact text expected.
 */
#include "core/input_excerpt.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(InputExcerpt, KeepsShortInputAndCutsLongInputOnACharactersEnd) {
  const std::string limit(input_excerpt_bytes, 'a');
  // After 63 letters its second byte sits at index 64, so the cut steps back to 63; after 61 it
  // ends exactly at 64 and stays.
  const std::string euro = "\u20ac";  // three bytes
  struct Case {
    std::string input;
    std::string excerpt;
  } cases[] = {
      {"", ""},
      {"/devices", "/devices"},
      {limit, limit},
      {limit + "b", limit + "\u2026"},
      {std::string(1'000'000, 'p'), std::string(input_excerpt_bytes, 'p') + "\u2026"},
      // A character across the limit goes whole.
      {limit.substr(1) + euro, limit.substr(1) + "\u2026"},
      {limit.substr(2) + euro, limit.substr(2) + "\u2026"},
      {limit.substr(3) + euro + "b", limit.substr(3) + euro + "\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(input_excerpt(c.input), c.excerpt) << c.input.size();
}

}  // namespace
}  // namespace tovik

#include "core/input_excerpt.h"

namespace tovik {

std::string input_excerpt(std::string_view input) {
  if (input.size() <= input_excerpt_bytes) return std::string(input);
  std::size_t end = input_excerpt_bytes;
  // Back to the start of a character cut through: a UTF-8 character has at
  // most three bytes after its first, each 10xxxxxx.
  for (int back = 0; back < 3 && (static_cast<unsigned char>(input[end]) & 0xc0) == 0x80; ++back) --end;
  return std::string(input.substr(0, end)) + "\u2026";
}

}  // namespace tovik

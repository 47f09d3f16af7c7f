/*
 * Walks the bytes with a running depth and two string flags, stopping at the first bracket past
 * the limit.
 */
#include "lib/json_depth.h"

namespace tovik {

bool json_depth_within(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Not reached at depth 0, where the unsigned count would wrap.
      --depth;
    }
  }
  return true;
}

}  // namespace tovik

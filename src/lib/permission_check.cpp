/*
 * Tests a shell call's operation, window and origin in that order, then the address for opener
 * operations, and returns the text of the first refusal. Addresses are compared with patterns by a
 * wildcard matcher that needs no recursion.
 */
#include "lib/permission_check.h"

#include <algorithm>

#include "core/input_excerpt.h"

namespace tovik {

bool address_matches(std::string_view pattern, std::string_view address) {
  // Greedy match with one backtrack point: the last "*" seen.
  std::size_t p = 0, a = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (a < address.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = a;
    } else if (p < pattern.size() && pattern[p] == address[a]) {
      ++p;
      ++a;
    } else if (star != std::string_view::npos) {
      // The star takes one more character and the rest is tried again. With "a*c" on "abcd", c
      // matches but d finds the pattern used up; the star then takes c and d, which leaves the
      // pattern's c unmatched.
      p = star + 1;
      a = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::string> check_permission(const PermissionSet& set, const ShellCall& call) {
  std::string refused = input_excerpt(call.operation) + " not allowed";
  const auto& granted = set.granted_operations;
  if (std::find(granted.begin(), granted.end(), call.operation) == granted.end()) {
    return refused + ": not granted";
  }
  // Plain equality: a star in window_pattern or in the label is an ordinary character.
  if (call.window_label != set.window_pattern)
    return refused + " for window " + std::string(call.window_label);
  if (!call.local_origin) return refused + " from a remote origin";
  if (call.operation.starts_with("opener|")) {
    if (!call.address) return refused + ": no address given";
    auto matches = [&](std::string_view pattern) { return address_matches(pattern, *call.address); };
    bool allowed = std::any_of(set.opener_allowed.begin(), set.opener_allowed.end(), matches);
    bool denied = std::any_of(set.opener_denied.begin(), set.opener_denied.end(), matches);
    // A denied match outweighs an allowed one, and an empty allow list refuses every address.
    if (!allowed || denied) return refused + ": the address is outside the opener's scope";
  }
  return std::nullopt;
}

}  // namespace tovik

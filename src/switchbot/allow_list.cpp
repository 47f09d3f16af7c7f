/*
 * Decides whether a request may be sent by testing the path's characters, cutting it at its
 * slashes and matching the segments and the method against fixed shapes. It keeps no state, and a
 * refusal comes back as a value.
 */
#include "switchbot/allow_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/input_excerpt.h"

namespace tovik {
namespace {

bool path_char_allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '/';
}

// Empty segments count: "a//b" has three and "a/" has two.
std::vector<std::string_view> split_segments(std::string_view path) {
  // A path of nothing but slashes gives npos, which min turns into the whole length; one empty
  // segment is left, and no shape accepts it.
  path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
  std::vector<std::string_view> segments;
  while (true) {
    std::size_t slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    path.remove_prefix(slash + 1);
  }
}

// The size is tested before any index is used. An id, s[1], may be any text that passed
// path_char_allowed.
bool shape_allowed(std::string_view method, const std::vector<std::string_view>& s) {
  if (method == "GET") {
    if (s.size() == 1) return s[0] == "devices" || s[0] == "scenes";
    return s.size() == 3 && s[0] == "devices" && s[2] == "status";
  }
  if (method == "POST") {
    return s.size() == 3 &&
           ((s[0] == "devices" && s[2] == "commands") || (s[0] == "scenes" && s[2] == "execute"));
  }
  return false;
}

}  // namespace

std::optional<CommandError> check_allowed(std::string_view method, std::string_view path) {
  bool allowed = !path.empty() && path.front() == '/' &&
                 std::all_of(path.begin(), path.end(), path_char_allowed) &&
                 shape_allowed(method, split_segments(path));
  if (allowed) return std::nullopt;
  return CommandError{"invalid_request", std::nullopt,
                      input_excerpt(method) + " " + input_excerpt(path) + " is not allowed"};
}

}  // namespace tovik

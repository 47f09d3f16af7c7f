// The allow-list against an independent statement of the five shapes, and
// the exact refusal message. Input: method, a newline, then the path.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "core/input_excerpt.h"
#include "switchbot/allow_list.h"

namespace {

// States the allowed shapes a second time, as patterns that must match the whole path. Extra
// leading slashes and an empty id pass, as in "//devices" and "/devices//status", but
// "/devices/a/b/status" does not.
bool oracle(const std::string& method, const std::string& path) {
  static const std::regex get("/+(devices|scenes|devices/[A-Za-z0-9_-]*/status)");
  static const std::regex post("/+(devices/[A-Za-z0-9_-]*/commands|scenes/[A-Za-z0-9_-]*/execute)");
  if (method == "GET") return std::regex_match(path, get);
  if (method == "POST") return std::regex_match(path, post);
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  // Only the first newline splits the input, so the path may contain more of them.
  std::size_t split = input.find('\n');
  if (split == std::string::npos) return 0;
  std::string method = input.substr(0, split);
  std::string path = input.substr(split + 1);

  std::optional<tovik::CommandError> refused = tovik::check_allowed(method, path);
  // One side says refused and the other says allowed, so equal values mean that the two disagree.
  if (refused.has_value() == oracle(method, path)) std::abort();
  if (refused && (refused->kind != "invalid_request" || refused->code ||
                  refused->message !=
                      tovik::input_excerpt(method) + " " + tovik::input_excerpt(path) + " is not allowed")) {
    std::abort();
  }
  return 0;
}

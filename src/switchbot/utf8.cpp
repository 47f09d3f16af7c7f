#include "switchbot/utf8.h"

#include <cstdint>

namespace tovik {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of a valid sequence that starts with lead, or 0 for a byte that
// cannot start one; lo/hi bound the second byte (which rules out overlong
// forms, surrogates and code points above U+10FFFF).
int sequence_length(uint8_t lead, uint8_t& lo, uint8_t& hi) {
  lo = 0x80;
  hi = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
    return 4;
  }
  return 0;
}

// How many bytes from `at` form one sequence: its full length when valid,
// otherwise the invalid start to replace (at least 1). The byte that breaks
// a short run is not part of it and is looked at afresh.
std::size_t sequence_at(std::string_view bytes, std::size_t at, bool& valid) {
  uint8_t lo = 0;
  uint8_t hi = 0;
  auto length = static_cast<std::size_t>(sequence_length(static_cast<uint8_t>(bytes[at]), lo, hi));
  if (length == 0) {
    valid = false;
    return 1;
  }
  std::size_t taken = 1;
  while (taken < length && at + taken < bytes.size()) {
    auto byte = static_cast<uint8_t>(bytes[at + taken]);
    if (byte < (taken == 1 ? lo : 0x80) || byte > (taken == 1 ? hi : 0xBF)) break;
    ++taken;
  }
  valid = taken == length;
  return taken;
}

// The length of the valid text that starts at `at`.
std::size_t valid_run(std::string_view bytes, std::size_t at) {
  std::size_t end = at;
  while (end < bytes.size()) {
    if (static_cast<uint8_t>(bytes[end]) < 0x80) {
      ++end;
      continue;
    }
    bool valid = false;
    std::size_t length = sequence_at(bytes, end, valid);
    if (!valid) break;
    end += length;
  }
  return end - at;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return valid_run(bytes, 0) == bytes.size(); }

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t run = valid_run(bytes, at);
    out.append(bytes.substr(at, run));
    at += run;
    if (at == bytes.size()) break;
    bool valid = false;
    at += sequence_at(bytes, at, valid);
    out.append(replacement);
  }
  return out;
}

}  // namespace tovik

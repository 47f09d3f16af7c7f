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

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    uint8_t lo = 0;
    uint8_t hi = 0;
    int length = sequence_length(static_cast<uint8_t>(bytes[i]), lo, hi);
    if (length == 0) {
      out.append(replacement);
      ++i;
      continue;
    }
    // Take continuation bytes while they fit; a short run is one invalid
    // sequence, and the byte that broke it is looked at afresh.
    std::size_t taken = 1;
    while (taken < static_cast<std::size_t>(length) && i + taken < bytes.size()) {
      auto byte = static_cast<uint8_t>(bytes[i + taken]);
      uint8_t min = taken == 1 ? lo : 0x80;
      uint8_t max = taken == 1 ? hi : 0xBF;
      if (byte < min || byte > max) break;
      ++taken;
    }
    if (taken == static_cast<std::size_t>(length)) {
      out.append(bytes.substr(i, taken));
    } else {
      out.append(replacement);
    }
    i += taken;
  }
  return out;
}

}  // namespace tovik

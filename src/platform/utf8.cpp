#include "platform/utf8.h"

namespace tovik {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::optional<CodePoint> decode_utf8_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return CodePoint{lead, 1};

  // The lead byte's high bits give the length; the smallest value of each
  // length rules out overlong forms.
  struct Form {
    unsigned char mask;
    unsigned char bits;
    std::size_t length;
    char32_t smallest;
  };
  static constexpr Form forms[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
  for (const Form& form : forms) {
    if ((lead & form.mask) != form.bits) continue;
    if (text.size() - at < form.length) return std::nullopt;
    char32_t value = lead & static_cast<unsigned char>(~form.mask);
    for (std::size_t i = 1; i < form.length; ++i) {
      const auto byte = static_cast<unsigned char>(text[at + i]);
      if (!is_continuation(byte)) return std::nullopt;
      value = (value << 6) | (byte & 0x3F);
    }
    if (value < form.smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return std::nullopt;
    return CodePoint{value, form.length};
  }
  return std::nullopt;
}

std::optional<CodePoint> decode_utf8_before(std::string_view text, std::size_t end) {
  // A sequence is at most four bytes: walk back over continuation bytes to
  // its lead, then decode forwards and insist that it ends exactly at `end`.
  for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
    if (is_continuation(static_cast<unsigned char>(text[end - back]))) continue;
    auto decoded = decode_utf8_at(text, end - back);
    if (decoded && decoded->length == back) return decoded;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::size_t> utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    auto decoded = decode_utf8_at(text, at);
    if (!decoded) return std::nullopt;
    units += decoded->value > 0xFFFF ? 2 : 1;
    at += decoded->length;
  }
  return units;
}

}  // namespace tovik

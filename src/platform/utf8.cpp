#include "platform/utf8.h"

#include <cstdint>

namespace tovik {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// One step of decoding at `at` (not the end). Valid: the code point and its
// length. Invalid: `length` is the longest start that could still have become
// a valid character (at least 1), which one replacement covers; the byte
// that broke it is looked at afresh.
struct Step {
  char32_t value = 0;
  std::size_t length = 1;
  bool valid = false;
};

Step step_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  // The bounds of the second byte rule out overlong forms, surrogates and
  // code points above U+10FFFF; later bytes are plain continuation bytes.
  std::size_t length = 0;
  uint8_t lo = 0x80;
  uint8_t hi = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {};
  }
  std::size_t taken = 1;
  while (taken < length && at + taken < text.size()) {
    const auto byte = static_cast<uint8_t>(text[at + taken]);
    if (byte < (taken == 1 ? lo : 0x80) || byte > (taken == 1 ? hi : 0xBF)) break;
    value = (value << 6) | (byte & 0x3Fu);
    ++taken;
  }
  return {value, taken, taken == length};
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::optional<CodePoint> decode_utf8_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  Step step = step_at(text, at);
  if (!step.valid) return std::nullopt;
  return CodePoint{step.value, step.length};
}

std::optional<CodePoint> decode_utf8_before(std::string_view text, std::size_t end) {
  // A sequence is at most four bytes: walk back over continuation bytes to
  // its lead, then decode forwards and insist that it ends exactly at `end`.
  for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
    if ((static_cast<uint8_t>(text[end - back]) & 0xC0) == 0x80) continue;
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

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    Step step = step_at(bytes, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    Step step = step_at(bytes, at);
    if (step.valid) {
      out.append(bytes.substr(at, step.length));
    } else {
      out.append(replacement);
    }
    at += step.length;
  }
  return out;
}

std::optional<std::string> utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    append_utf8(out, unit);
  }
  return out;
}

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    auto decoded = decode_utf8_at(text, at);
    if (!decoded) return std::nullopt;
    if (decoded->value > 0xFFFF) {
      const char32_t above = decoded->value - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (above >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(decoded->value));
    }
    at += decoded->length;
  }
  return out;
}

}  // namespace tovik

/*
 * Narrows a view from both ends, one decoded character at a time, until it meets a character that
 * is not white space or bytes that do not decode. The result points into the caller's text, which
 * must outlive it.
 */
#include "credentials/trim_white_space.h"

#include "platform/utf8.h"

namespace tovik {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (auto c = decode_utf8_at(text, begin)) {
    if (!is_white_space(c->value)) break;
    begin += c->length;
  }
  std::size_t end = text.size();
  // For text that is white space throughout, begin has already reached the end, so this loop is
  // skipped and the result is empty.
  while (end > begin) {
    auto c = decode_utf8_before(text, end);
    if (!c || !is_white_space(c->value)) break;
    end -= c->length;
  }
  return text.substr(begin, end - begin);
}

}  // namespace tovik

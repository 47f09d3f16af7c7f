// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// One decoder serves the keyring's UTF-16 limit, the credential trimming,
// the repair of answers read from the network and the conversions to and
// from the UTF-16 of the Windows calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes taken from the text
};

// The code point that starts at `at`, or nothing when the bytes there are not
// well-formed UTF-8 (or `at` is the end).
std::optional<CodePoint> decode_utf8_at(std::string_view text, std::size_t at);

// The code point that ends just before `end`, or nothing when those bytes are
// not the end of a well-formed sequence.
std::optional<CodePoint> decode_utf8_before(std::string_view text, std::size_t end);

// The text's length in UTF-16 code units, or nothing when it is not UTF-8.
std::optional<std::size_t> utf16_length(std::string_view text);

// Appends the code point (at most U+10FFFF, no surrogate) as UTF-8.
void append_utf8(std::string& out, char32_t c);

// Each invalid sequence (its longest start that could still have become a
// valid character) becomes one U+FFFD; valid text passes unchanged.
std::string to_valid_utf8(std::string_view bytes);

// Whether to_valid_utf8 would change nothing.
bool is_valid_utf8(std::string_view bytes);

// UTF-16 to UTF-8, or nothing when the text holds an unpaired surrogate.
std::optional<std::string> utf16_to_utf8(std::u16string_view text);

// UTF-8 to UTF-16, or nothing when the text is not UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);

}  // namespace tovik

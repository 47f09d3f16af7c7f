/*
 * Both directions pass through a char16_t string, copied unit by unit, and leave validation to the
 * shared UTF-8 converters, whose refusal reaches the caller as nullopt.
 */
#include "platform/win32/wide_text.h"

#include "platform/utf8.h"

namespace tovik {

// wchar_t is a UTF-16 code unit on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::optional<std::wstring> to_wide(std::string_view utf8) {
  std::optional<std::u16string> units = utf8_to_utf16(utf8);
  if (!units) return std::nullopt;
  return std::wstring(units->begin(), units->end());
}

std::optional<std::string> from_wide(std::wstring_view wide) {
  const std::u16string units(wide.begin(), wide.end());
  return utf16_to_utf8(units);
}

}  // namespace tovik

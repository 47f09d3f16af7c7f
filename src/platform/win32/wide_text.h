// UTF-8, the program's text, to and from the UTF-16 wchar_t text of the
// Windows calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// Nothing when the text is not UTF-8.
std::optional<std::wstring> to_wide(std::string_view utf8);

// Nothing when the text holds an unpaired surrogate.
std::optional<std::string> from_wide(std::wstring_view wide);

}  // namespace tovik

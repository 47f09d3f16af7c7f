#include "platform/system_language.h"

#include <windows.h>

#include <algorithm>

namespace tovik {

std::optional<LanguageList> preferred_display_languages() {
  // First the size in UTF-16 code units, then the list itself.
  ULONG count = 0;
  ULONG size = 0;
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size)) return std::nullopt;
  std::u16string list(size, u'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, reinterpret_cast<PZZWSTR>(list.data()),
                                   &size)) {
    return std::nullopt;
  }
  list.resize(std::min<std::size_t>(size, list.size()));
  return LanguageList{std::move(list)};
}

}  // namespace tovik

// The user's preferred display languages, as the platform reports them.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace tovik {

// The platform's own form of the list, most preferred first: names separated
// by NUL code units, the last one possibly without its NUL. Linux gives UTF-8
// from the locale environment, Windows UTF-16 from the user's UI languages.
using LanguageList = std::variant<std::string, std::u16string>;

// nullopt when the platform cannot report the list.
std::optional<LanguageList> preferred_display_languages();

}  // namespace tovik

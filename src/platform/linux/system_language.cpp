#include "platform/system_language.h"

#include <cstdlib>
#include <string_view>

namespace tovik {

namespace {

// The C locale names no language: "C", "POSIX", and their forms with a
// codeset or modifier such as "C.UTF-8".
bool names_c_locale(std::string_view name) {
  std::string_view language = name.substr(0, name.find_first_of(".@"));
  return language == "C" || language == "POSIX";
}

// The locale variable that names the display language: the first one set
// and not empty, in the order GLib and gettext read them.
std::string_view language_setting() {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

std::optional<LanguageList> preferred_display_languages() {
  // The names are taken as written, without the locale.alias rewriting that
  // GLib applies (which turns "ja_JP" into "ja_JP.eucJP").
  std::string list;
  std::string_view setting = language_setting();
  while (!setting.empty()) {
    std::size_t end = setting.find(':');
    std::string_view name = setting.substr(0, end);
    if (!names_c_locale(name)) {
      list.append(name);
      list.push_back('\0');
    }
    setting = end == std::string_view::npos ? std::string_view() : setting.substr(end + 1);
  }
  return LanguageList{std::move(list)};
}

}  // namespace tovik

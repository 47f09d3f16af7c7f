#include "lib/system_language.h"

#include <optional>
#include <string_view>

#include "platform/utf8.h"

namespace tovik {

namespace {

// nullopt for an unpaired surrogate.
std::optional<std::string> to_utf8(std::u16string_view name) { return utf16_to_utf8(name); }

// The name itself when it is well-formed UTF-8 (the page receives it as a
// JSON string); nullopt otherwise.
std::optional<std::string> to_utf8(std::string_view name) {
  if (!is_valid_utf8(name)) return std::nullopt;
  return std::string(name);
}

template <class Char>
std::string first_kept(std::basic_string_view<Char> list) {
  while (!list.empty()) {
    std::size_t end = list.find(Char{0});
    std::basic_string_view<Char> name = list.substr(0, end);
    if (!name.empty()) {
      if (std::optional<std::string> kept = to_utf8(name)) return *std::move(kept);
    }
    if (end == std::basic_string_view<Char>::npos) break;
    list.remove_prefix(end + 1);
  }
  return "en";
}

}  // namespace

std::string first_language(const LanguageList& list) {
  return std::visit(
      [](const auto& names) {
        using Char = typename std::decay_t<decltype(names)>::value_type;
        return first_kept(std::basic_string_view<Char>(names));
      },
      list);
}

std::string system_language() {
  std::optional<LanguageList> list = preferred_display_languages();
  return list ? first_language(*list) : "en";
}

}  // namespace tovik

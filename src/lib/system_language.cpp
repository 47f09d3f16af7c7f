#include "lib/system_language.h"

#include <optional>
#include <string_view>

#include "platform/utf8.h"

namespace tovik {

namespace {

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

// nullopt for an unpaired surrogate.
std::optional<std::string> to_utf8(std::u16string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t unit = name[i];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (name[++i] - 0xDC00);
    }
    append_utf8(out, unit);
  }
  return out;
}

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

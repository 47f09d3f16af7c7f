// The user's languages as the system reports them (Wine answers "en-US" in
// a prefix of its own), and the command's answer over them.
#include "platform/system_language.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "lib/system_language.h"

namespace tovik {
namespace {

TEST(WindowsSystemLanguage, ReadsTheListTheSystemReports) {
  ULONG count = 0;
  ULONG size = 0;
  ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size));
  std::wstring expected(size, L'\0');
  ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, expected.data(), &size));

  std::optional<LanguageList> list = preferred_display_languages();
  ASSERT_TRUE(list.has_value());
  ASSERT_TRUE(std::holds_alternative<std::u16string>(*list));
  const auto& units = std::get<std::u16string>(*list);
  EXPECT_EQ(std::wstring(units.begin(), units.end()), expected);

  const std::wstring first(expected.c_str());  // up to the first NUL
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(system_language(), std::string(first.begin(), first.end()));
}

}  // namespace
}  // namespace tovik

// system_language over the Linux backend: the locale variables in the order
// GLib and gettext read them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "lib/system_language.h"

namespace tovik {
namespace {

// The locale environment, set for one case and restored after it.
class LocaleEnvironment : public ::testing::Test {
 protected:
  // Only these four names are saved and restored, so a variable that a case sets must also be
  // listed here.
  static constexpr const char* variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (const char* name : variables) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to the empty string, so that
      // TearDown can bring back either state exactly.
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) set(name, value);
  }
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, SystemLanguageFollowsTheLocaleVariablesInOrder) {
  struct Case {
    std::optional<std::string> language, lc_all, lc_messages, lang;
    std::string expected;
  };
  const std::optional<std::string> unset;
  // Two rows show the walk: "ja_JP:en_US" in LANGUAGE beats the other three variables and gives
  // its first name, while "C:it_IT" gives "it_IT" because C names no language. The byte \xff is
  // not UTF-8, so it is passed over and "en" remains.
  const Case cases[] = {
      {unset, unset, unset, unset, "en"},
      {unset, unset, unset, "es_ES.UTF-8", "es_ES.UTF-8"},
      {unset, unset, unset, "C", "en"},
      {unset, unset, unset, "C.UTF-8", "en"},
      {unset, unset, unset, "POSIX", "en"},
      {"ja_JP:en_US", "fr_FR.UTF-8", "de_DE", "es_ES.UTF-8", "ja_JP"},
      {unset, "fr_FR.UTF-8", "de_DE", "es_ES.UTF-8", "fr_FR.UTF-8"},
      {unset, unset, "de_DE.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8"},
      {"", "", "", "pt_BR", "pt_BR"},  // empty variables count as unset
      {"C:it_IT", unset, unset, "es", "it_IT"},
      {unset, unset, unset, "\xff", "en"},
  };
  // Every case writes or removes all four variables, so neither the previous case nor the
  // machine's own locale can leak into the result.
  for (const Case& c : cases) {
    set("LANGUAGE", c.language);
    set("LC_ALL", c.lc_all);
    set("LC_MESSAGES", c.lc_messages);
    set("LANG", c.lang);
    EXPECT_EQ(system_language(), c.expected)
        << "LANGUAGE=" << c.language.value_or("-") << " LC_ALL=" << c.lc_all.value_or("-")
        << " LC_MESSAGES=" << c.lc_messages.value_or("-") << " LANG=" << c.lang.value_or("-");
  }
}

}  // namespace
}  // namespace tovik

#include "lib/system_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tovik {
namespace {

using namespace std::string_literals;

TEST(FirstLanguage, WalksTheWindowsFormOfTheList) {
  struct Case {
    std::u16string list;
    std::string expected;
  };
  const Case cases[] = {
      {u""s, "en"},
      {u"\0\0"s, "en"},
      {u"en-US\0fr-FR\0\0"s, "en-US"},
      {u"\0\0ja-JP"s, "ja-JP"},                     // empty names skipped; no closing NUL
      {u"\xD800x\0es-ES\0"s, "es-ES"},              // unpaired high surrogate skipped
      {u"de\xDC00\0pt-BR"s, "pt-BR"},               // unpaired low surrogate skipped
      {u"x\xD800"s, "en"},                          // a high surrogate at the very end
      {u"\U00010400-x\0"s, "\xF0\x90\x90\x80-x"s},  // a surrogate pair converts
      {u"\u00e9s\0"s, "\xC3\xA9s"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_language(LanguageList{c.list}), c.expected);
  }
}

TEST(FirstLanguage, WalksTheUtf8FormOfTheList) {
  struct Case {
    std::string list;
    std::string expected;
  };
  const Case cases[] = {
      {""s, "en"},
      {"es_ES.UTF-8\0es_ES\0es\0"s, "es_ES.UTF-8"},
      {"\0fr"s, "fr"},
      {"\xff\0ja_JP\0"s, "ja_JP"},         // not UTF-8
      {"\xC0\xAF\0de\0"s, "de"},           // overlong form
      {"\xED\xA0\x80\0it\0"s, "it"},       // an encoded surrogate
      {"\xF4\x90\x80\x80\0nl\0"s, "nl"},   // past U+10FFFF
      {"pt\xC3\0sv\0"s, "sv"},             // cut short
      {"caf\xC3\xA9\0"s, "caf\xC3\xA9"s},  // well-formed multi-byte text stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_language(LanguageList{c.list}), c.expected) << c.list;
  }
}

// The locale environment, set for one case and restored after it.
class LocaleEnvironment : public ::testing::Test {
 protected:
  static constexpr const char* variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (const char* name : variables) {
      const char* value = std::getenv(name);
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

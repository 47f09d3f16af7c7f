#include "lib/system_language.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tovik

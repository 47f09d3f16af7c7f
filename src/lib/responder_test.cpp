#include "lib/responder.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "lib/test_doubles.h"

namespace tovik {
namespace {

using testing::ReplyLog;

TEST(Responder, ResolvesWithCompactJsonText) {
  struct Case {
    nlohmann::json value;
    const char* text;
  };
  const Case cases[] = {
      {nullptr, "null"},
      {true, "true"},
      {"es_ES.UTF-8", R"("es_ES.UTF-8")"},
      {nlohmann::json::parse(R"({ "deviceList": [ {"deviceId": "A1"} ], "a": 1 })"),
       R"({"a":1,"deviceList":[{"deviceId":"A1"}]})"},
  };
  for (const Case& c : cases) {
    ReplyLog log;
    log.responder().resolve(c.value);
    auto replies = log.replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(replies[0].payload, c.text);
  }
}

TEST(Responder, RejectsWithTheErrorRecordsExactText) {
  struct Case {
    CommandError error;
    const char* text;
  };
  const Case cases[] = {
      {{"not_configured", std::nullopt, "No token saved yet"},
       R"({"code":null,"kind":"not_configured","message":"No token saved yet"})"},
      {{"api", 190, "device internal error"},
       R"({"code":190,"kind":"api","message":"device internal error"})"},
      {{"keychain", std::nullopt, "say \"no\"\n"},
       R"({"code":null,"kind":"keychain","message":"say \"no\"\n"})"},
  };
  for (const Case& c : cases) {
    ReplyLog log;
    log.responder().reject(c.error);
    auto replies = log.replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].ok);
    EXPECT_EQ(replies[0].payload, c.text);
  }
}

TEST(Responder, InvalidUtf8InAMessageIsReplacedRatherThanThrown) {
  ReplyLog log;
  log.responder().reject({"keychain", std::nullopt, "bad \xff byte"});
  auto replies = log.replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].payload,
            "{\"code\":null,\"kind\":\"keychain\",\"message\":\"bad \xEF\xBF\xBD byte\"}");
}

TEST(Responder, PlainTextRejectionIsSentAsIs) {
  ReplyLog log;
  log.responder().reject_text("label_tray: argument \"quit\" is missing or not a string");
  auto replies = log.replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_EQ(replies[0].payload, "label_tray: argument \"quit\" is missing or not a string");
}

TEST(Responder, AnUnansweredResponderRejectsOnceWhenDestroyed) {
  ReplyLog log;
  { Responder dropped = log.responder(); }
  auto replies = log.replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_EQ(replies[0].payload, "the command ended without an answer");
}

TEST(Responder, AnswersExactlyOnceAcrossMovesAndDestruction) {
  ReplyLog log;
  std::optional<Responder> moved_to;
  {
    Responder original = log.responder();
    moved_to.emplace(std::move(original));
  }  // the moved-from original must stay silent
  EXPECT_TRUE(log.replies().empty());
  std::move(*moved_to).resolve(42);
  moved_to.reset();  // answered: its destructor must stay silent too
  auto replies = log.replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].payload, "42");
}

}  // namespace
}  // namespace tovik

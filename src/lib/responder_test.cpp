/*
 * Checks that a responder gives the page one answer and no more, whichever way it is used. The
 * tests take responders from a ReplyLog, consume them, and read the final replies only after the
 * responder is gone, so a second answer sent by the destructor would be counted. Two tables cover
 * the texts of resolved and rejected calls; the last test follows one responder through a move,
 * its answer and its destruction.
 */
#include "lib/responder.h"

#include <gtest/gtest.h>

#include <functional>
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
  // nlohmann::json keeps object keys sorted, so "a" comes out before "deviceList" although it
  // stands after it in the parsed text.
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

// Every way a call is rejected, and the one text the page then receives.
TEST(Responder, RejectsWithExactlyOneText) {
  struct Case {
    const char* what;
    // Takes the responder by value, so it is destroyed by the end of the call even when the lambda
    // does nothing with it.
    std::function<void(Responder)> reject;
    const char* text;
  };
  const Case cases[] = {
      {"an error record",
       [](Responder r) {
         // A missing code must come out as null; the key is not left out.
         std::move(r).reject({"not_configured", std::nullopt, "No token saved yet"});
       },
       R"({"code":null,"kind":"not_configured","message":"No token saved yet"})"},
      {"an API error with its code",
       [](Responder r) {
         std::move(r).reject({"api", 190, "device internal error"});
       },
       R"({"code":190,"kind":"api","message":"device internal error"})"},
      {"a message that needs escaping",
       [](Responder r) {
         std::move(r).reject({"keychain", std::nullopt, "say \"no\"\n"});
       },
       R"({"code":null,"kind":"keychain","message":"say \"no\"\n"})"},
      {"a message with invalid UTF-8, replaced rather than thrown",
       [](Responder r) {
         // The byte 0xFF cannot occur in UTF-8; the expected text has U+FFFD in its place, written
         // as its three bytes EF BF BD.
         std::move(r).reject({"keychain", std::nullopt, "bad \xff byte"});
       },
       "{\"code\":null,\"kind\":\"keychain\",\"message\":\"bad \xEF\xBF\xBD byte\"}"},
      {"plain text, sent as it is",
       [](Responder r) {
         std::move(r).reject_text("label_tray: argument \"quit\" is missing or not a string");
       },
       "label_tray: argument \"quit\" is missing or not a string"},
      {"no answer at all: the responder rejects once when destroyed", [](Responder) {},
       "the command ended without an answer"},
  };
  for (const Case& c : cases) {
    ReplyLog log;
    c.reject(log.responder());
    auto replies = log.replies();
    ASSERT_EQ(replies.size(), 1u) << c.what;
    EXPECT_FALSE(replies[0].ok) << c.what;
    EXPECT_EQ(replies[0].payload, c.text) << c.what;
  }
}

TEST(Responder, AnswersExactlyOnceAcrossMovesAndDestruction) {
  ReplyLog log;
  std::optional<Responder> moved_to;
  {
    Responder original = log.responder();
    moved_to.emplace(std::move(original));
  }  // the moved-from original must stay silent
  EXPECT_TRUE(log.replies().empty());
  // std::move only lets the &&-qualified resolve be called; the object stays in the optional, its
  // sink taken out by send.
  std::move(*moved_to).resolve(42);
  moved_to.reset();  // answered: its destructor must stay silent too
  auto replies = log.replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].payload, "42");
}

}  // namespace
}  // namespace tovik

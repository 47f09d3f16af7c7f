/*
 * Drives dispatch_command with a fake app and checks whether the name was found, what reply the
 * responder got and what the command did to the app. dispatch_now returns the first two together,
 * with no reply when the call was left unanswered; the throwing case builds its call by hand so
 * that it can count the replies. The commands that run here answer before they return, so replies
 * are read without waiting.
 */
#include "lib/dispatch_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "lib/test_doubles.h"

namespace tovik {
namespace {

using nlohmann::json;
using testing::dispatch_now;
using testing::FakeApp;
using testing::FakeMenuItem;

TEST(DispatchCommand, NamesOutsideTheTableAreNotHandledAndLeaveTheCallUnanswered) {
  // Among these are near misses of real names: other case, a space at either end, a prefix. The
  // last is the 15 characters of has_credentials and a NUL; the explicit length of 16 keeps that
  // NUL, which a comparison stopping at the terminator would overlook.
  const std::string names[] = {"System_language",
                               "API_REQUEST",
                               "warm_up ",
                               " quit_app",
                               "quit",
                               "",
                               "open_link",
                               std::string("has_credentials\0", 16)};
  for (const std::string& name : names) {
    FakeApp app;
    testing::Outcome outcome = dispatch_now(app, name);
    EXPECT_EQ(outcome.dispatch, Dispatch::not_handled) << '"' << name << '"';
    EXPECT_FALSE(outcome.reply) << '"' << name << '"';
    // Two of the names resemble quit_app, so a looser match would show here as an exit request.
    EXPECT_TRUE(app.exit_requests.empty());
  }
}

// A shell whose tray lookup throws, to stand for any command failing in an
// unexpected way on the UI thread.
class ThrowingApp : public FakeApp {
 public:
  TrayLabels* tray_labels() override { throw std::runtime_error("unexpected"); }
};

TEST(DispatchCommand, ACommandThatThrowsIsStillAnsweredOnceAndNothingEscapes) {
  ThrowingApp app;
  testing::ReplyLog log;
  {
    // The inner scope destroys the call, and whatever responder is left in it, before the replies
    // are counted, so a second answer given at that point would be seen.
    CommandCall call{"label_tray", json{{"quit", "Salir"}, {"open", "Abrir"}}, log.responder()};
    EXPECT_EQ(dispatch_command(call, app), Dispatch::handled);
  }
  auto replies = log.replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_FALSE(replies[0].ok);
  // The text comes from the router's catch block by way of refuse_call, which puts the command's
  // name in front; the exception's own message is not passed on.
  EXPECT_EQ(replies[0].payload, "label_tray: the command failed unexpectedly");
}

TEST(DispatchCommand, SystemLanguageResolvesWithAJsonString) {
  FakeApp app;
  testing::Outcome outcome = dispatch_now(app, "system_language");
  EXPECT_EQ(outcome.dispatch, Dispatch::handled);
  ASSERT_TRUE(outcome.reply);
  EXPECT_TRUE(outcome.reply->ok);
  // The language depends on the machine, so only the JSON type is checked.
  EXPECT_TRUE(json::parse(outcome.reply->payload).is_string()) << outcome.reply->payload;
}

// Its refusals of bad arguments are in refused_arguments_test.cpp.
TEST(DispatchCommand, LabelTraySetsOnlyTheQuitItemAsGiven) {
  struct Case {
    const char* args;
    bool item_fails;
    const char* quit_text;
  };
  // The second row keeps its padding and has an empty "open", which is accepted. In the third the
  // item fails, so its text stays "Quit" although the call resolves with null.
  const Case cases[] = {
      {R"({"quit":"Salir","open":"Abrir"})", false, "Salir"},
      {R"({"quit":"  Beenden ","open":""})", false, "  Beenden "},
      {R"({"quit":"Salir","open":"Abrir"})", true, "Quit"},  // the shell's failure is dropped
  };
  for (const Case& c : cases) {
    FakeApp app;
    // The test shares ownership of the item with the registered labels, so it can read the text
    // afterwards.
    auto item = std::make_shared<FakeMenuItem>();
    item->fail = c.item_fails;
    app.register_tray_labels(TrayLabels{item});
    testing::Outcome outcome = dispatch_now(app, "label_tray", json::parse(c.args));
    EXPECT_EQ(outcome.dispatch, Dispatch::handled);
    ASSERT_TRUE(outcome.reply) << c.args;
    EXPECT_TRUE(outcome.reply->ok) << c.args;
    EXPECT_EQ(outcome.reply->payload, "null") << c.args;
    EXPECT_EQ(item->text, c.quit_text) << c.args;
  }
}

TEST(DispatchCommand, LabelTrayBeforeTheTrayIsSetUpIsRefused) {
  FakeApp app;
  testing::Outcome outcome = dispatch_now(app, "label_tray", json{{"quit", "Salir"}, {"open", "Abrir"}});
  EXPECT_EQ(outcome.dispatch, Dispatch::handled);
  ASSERT_TRUE(outcome.reply);
  EXPECT_FALSE(outcome.reply->ok);
  EXPECT_EQ(outcome.reply->payload, "label_tray: the tray menu is not set up");
}

TEST(DispatchCommand, QuitAppAsksTheLoopToEndWithCodeZero) {
  FakeApp app;
  testing::Outcome outcome = dispatch_now(app, "quit_app");
  EXPECT_EQ(outcome.dispatch, Dispatch::handled);
  ASSERT_TRUE(outcome.reply);
  EXPECT_TRUE(outcome.reply->ok);
  EXPECT_EQ(outcome.reply->payload, "null");
  EXPECT_EQ(app.exit_requests, std::vector<int>{0});
}

TEST(DispatchCommandDeathTest, QuitAppWithTheLoopGoneEndsTheProcessWithCodeZero) {
  // This style starts the test program afresh for the child process instead of continuing from a
  // bare fork, which matters once other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FakeApp app;
        app.loop_running = false;
        (void)dispatch_now(app, "quit_app");
        std::_Exit(3);  // not reached when quit_app ends the process itself
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovik

// Every command that takes arguments refuses a missing or ill-typed one with
// plain text before it returns, so no task starts and nothing reaches the
// keyring, the cloud or the tray.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "lib/command_test_fixture.h"

namespace tovik {
namespace {

using nlohmann::json;

class RefusedArguments : public testing::CommandsTest {};

TEST_F(RefusedArguments, AreRefusedBeforeAnyTaskStarts) {
  save_valid_credentials();  // so that a request wrongly started would reach the cloud
  // The item stands in for the tray's quit entry, so that a label_tray call wrongly let through
  // would show in its text, which is checked at the end.
  auto quit_item = std::make_shared<testing::FakeMenuItem>();
  app_.register_tray_labels(TrayLabels{quit_item});
  struct Case {
    const char* command;
    json args;
    const char* refusal;
  };
  // Where two arguments are bad, the refusal names the one looked up first: an empty
  // save_credentials object is told about "token", not "secret". A JSON null counts as not a
  // string, and so does an array that holds one. Arguments given as an array or as null have no
  // names to look up, so ["Salir", "Abrir"] is refused for "quit" although both texts are there.
  const Case cases[] = {
      {"api_request", {{"path", "/devices"}}, R"(api_request: argument "method" is missing or not a string)"},
      {"api_request", {{"method", "GET"}}, R"(api_request: argument "path" is missing or not a string)"},
      {"api_request",
       {{"method", "GET"}, {"path", json::array({"/devices"})}},
       R"(api_request: argument "path" is missing or not a string)"},
      {"api_request", json(nullptr), R"(api_request: argument "method" is missing or not a string)"},
      {"save_credentials", json::object(),
       R"(save_credentials: argument "token" is missing or not a string)"},
      {"save_credentials",
       {{"token", 12}, {"secret", "s"}},
       R"(save_credentials: argument "token" is missing or not a string)"},
      {"save_credentials",
       {{"token", "t"}},
       R"(save_credentials: argument "secret" is missing or not a string)"},
      {"save_credentials",
       {{"token", "t"}, {"secret", nullptr}},
       R"(save_credentials: argument "secret" is missing or not a string)"},
      {"label_tray", {{"quit", "Salir"}}, R"(label_tray: argument "open" is missing or not a string)"},
      {"label_tray", {{"open", "Abrir"}}, R"(label_tray: argument "quit" is missing or not a string)"},
      {"label_tray",
       {{"quit", 7}, {"open", "Abrir"}},
       R"(label_tray: argument "quit" is missing or not a string)"},
      {"label_tray",
       {{"quit", "Salir"}, {"open", nullptr}},
       R"(label_tray: argument "open" is missing or not a string)"},
      {"label_tray", json::array({"Salir", "Abrir"}),
       R"(label_tray: argument "quit" is missing or not a string)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    testing::Outcome outcome = testing::dispatch_now(app_, c.command, c.args);
    // A refusal still counts as handled: the command was known, and only its arguments were bad.
    EXPECT_EQ(outcome.dispatch, Dispatch::handled);
    ASSERT_TRUE(outcome.reply) << "not refused before the router returned";
    EXPECT_FALSE(outcome.reply->ok);
    // The payload is compared as plain text; as JSON it would have quotes around it and escapes
    // before the inner ones.
    EXPECT_EQ(outcome.reply->payload, c.refusal);
  }
  // Looked at once, after the whole table, so a trace left by any of the cases fails here.
  EXPECT_TRUE(test_cloud().requests().empty());
  EXPECT_EQ(call("has_credentials").payload, "true") << "a refused save changed the stored pair";
  EXPECT_EQ(quit_item->text, "Quit");
}

}  // namespace
}  // namespace tovik

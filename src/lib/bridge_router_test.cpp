/*
 * Runs the router against doubles: an application with one window, facilities that record their
 * calls, and a handler that knows a single command. Messages go in as JSON text, and the reply is
 * caught through the responder. The tests look at the reply and also at the recorded calls, since
 * a refused message must not reach a handler, facility or window.
 */
#include "lib/bridge_router.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/input_excerpt.h"

namespace tovik {
namespace {

using nlohmann::json;

const std::string key = "00112233445566778899aabbccddeeff";

// Counts the hides, so that a test can tell a refused call from one that reached the window. The
// other overrides are fixed answers to complete the interface.
class HideOnlyWindow : public Window {
 public:
  int hides = 0;
  std::optional<bool> is_visible() override { return true; }
  std::optional<double> scale_factor() override { return 1.0; }
  std::optional<MonitorInfo> monitor_at(int32_t, int32_t) override { return std::nullopt; }
  bool set_size(uint32_t, uint32_t) override { return true; }
  bool set_position(int32_t, int32_t) override { return true; }
  bool show() override { return true; }
  bool hide() override { return ++hides > 0; }
  bool set_focus() override { return true; }
};

class OneWindowApp : public AppServices {
 public:
  HideOnlyWindow main;
  // Any label but "main" gives null, which the router must turn into a refusal.
  Window* window(std::string_view label) override { return label == "main" ? &main : nullptr; }
  bool request_exit(int) override { return true; }
  [[noreturn]] void exit_now(int) override { std::abort(); }
};

// Records the operations it is asked for and answers each with its name.
class RecordingFacility : public ShellFacility {
 public:
  explicit RecordingFacility(std::string name, std::shared_ptr<std::vector<std::string>> calls)
      : name_(std::move(name)), calls_(std::move(calls)) {}
  std::string_view name() const override { return name_; }
  void call(std::string_view operation, const json& args, Responder responder) override {
    // The operation arrives without the facility's name, so the record puts it back:
    // "autostart|enable {}".
    calls_->push_back(name_ + "|" + std::string(operation) + " " + args.dump());
    std::move(responder).resolve(std::string(operation));
  }

 private:
  std::string name_;
  std::shared_ptr<std::vector<std::string>> calls_;
};

// Builds a new router and empty records for each test. The doubles answer within route, so a reply
// can be read as soon as it returns.
class Router : public testing::Test {
 protected:
  Router() {
    std::vector<std::unique_ptr<ShellFacility>> facilities;
    facilities.push_back(std::make_unique<RecordingFacility>("autostart", facility_calls));
    facilities.push_back(std::make_unique<RecordingFacility>("opener", facility_calls));
    router = std::make_unique<BridgeRouter>(
        key, "tovik://localhost", permission_set(),
        [this](CommandCall& call, AppServices&) {
          // Recorded before the name is looked at, so commands that the handler then declines
          // appear in the list too.
          commands.push_back(call.name + " " + call.args.dump());
          if (call.name != "system_language") return Dispatch::not_handled;
          std::move(call.responder).resolve("en");
          return Dispatch::handled;
        },
        std::move(facilities), app);
  }

  Reply send(const json& message, std::string_view frame = "tovik://localhost/index.html",
             std::string_view label = "main") {
    // The message holds views, and the temporary text from dump lives until send_text has
    // returned.
    return send_text(message.dump(), frame, label);
  }

  Reply send_text(const std::string& text, std::string_view frame = "tovik://localhost/index.html",
                  std::string_view label = "main") {
    // The optional tells "not answered" from an empty answer. It is shared with the responder, so
    // it stays alive for as long as the responder does.
    auto reply = std::make_shared<std::optional<Reply>>();
    router->route(BridgeMessage{text, frame, label}, Responder([reply](Reply r) { *reply = std::move(r); }));
    EXPECT_TRUE(reply->has_value()) << "no answer to " << text;
    return reply->value_or(Reply{});
  }

  // The list of pairs becomes a JSON object. Tests alter or erase members of the result to make
  // faulty messages.
  static json call(std::string command, json args = json::object()) {
    return {{"key", key}, {"command", std::move(command)}, {"args", std::move(args)}};
  }

  // Declared before the router, which holds a reference to it, so it is destroyed after the
  // router.
  OneWindowApp app;
  std::vector<std::string> commands;
  std::shared_ptr<std::vector<std::string>> facility_calls = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<BridgeRouter> router;
};

TEST_F(Router, MessagesWithoutTheKeyOrFromAnotherOriginAreRefusedUnread) {
  struct Case {
    std::string text;
    std::string frame;
  };
  // Differs from the right key in the last digit alone, so a comparison of only a leading part
  // would let it through.
  json wrong_key = call("system_language");
  wrong_key["key"] = "00112233445566778899aabbccddeefe";
  json no_key = call("system_language");
  no_key.erase("key");
  json number_key = call("system_language");
  number_key["key"] = 7;
  // The first three cases fail on the key and the next four on the page's address, among them two
  // that merely begin with the right origin. The last two are not JSON objects.
  for (const Case& c :
       {Case{wrong_key.dump(), "tovik://localhost/"}, Case{no_key.dump(), "tovik://localhost/"},
        Case{number_key.dump(), "tovik://localhost/"},
        Case{call("system_language").dump(), "tovik://localhost.example/"},
        Case{call("system_language").dump(), "tovik://localhostx/index.html"},
        Case{call("system_language").dump(), "https://tovik.localhost/"},
        Case{call("system_language").dump(), ""}, Case{"not json", "tovik://localhost/"},
        Case{"[1,2]", "tovik://localhost/"}}) {
    Reply reply = send_text(c.text, c.frame);
    EXPECT_FALSE(reply.ok) << c.text << " from " << c.frame;
    EXPECT_TRUE(reply.payload.starts_with("refused")) << reply.payload;
  }
  EXPECT_TRUE(commands.empty());
}

TEST_F(Router, CommandsGoToTheHandlerAndUnknownOnesAreRefusedByName) {
  // An address that is exactly the origin, with no slash after it, is accepted.
  Reply language = send(call("system_language"), "tovik://localhost");
  EXPECT_TRUE(language.ok);
  EXPECT_EQ(language.payload, "\"en\"");

  Reply unknown = send(call("no_such_command", {{"a", 1}}));
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.payload, "unknown command no_such_command");

  // Leaving "args" out counts as an empty object, while an array in its place is refused before
  // the handler, so three calls are recorded for four messages.
  json without_args = call("system_language");
  without_args.erase("args");
  EXPECT_TRUE(send(without_args).ok);
  EXPECT_FALSE(send(call("system_language", json::array())).ok);
  EXPECT_EQ(commands, (std::vector<std::string>{"system_language {}", "no_such_command {\"a\":1}",
                                                "system_language {}"}));
}

TEST_F(Router, HidingIsTheOnlyWindowOperation) {
  Reply hidden = send(call("window|hide", {{"label", "main"}}));
  EXPECT_TRUE(hidden.ok);
  EXPECT_EQ(hidden.payload, "null");
  EXPECT_EQ(app.main.hides, 1);

  // The first lacks a label and the second names a window that does not exist. Show and close
  // match neither the built-in operation nor a registered facility.
  for (const json& refused :
       {call("window|hide"), call("window|hide", {{"label", "other"}}),
        call("window|show", {{"label", "main"}}), call("window|close", {{"label", "main"}})}) {
    EXPECT_FALSE(send(refused).ok) << refused.dump();
  }
  // The target window exists and the page is right, so the sending window's label, "second", is
  // what makes the permission check refuse. The count stays at 1.
  EXPECT_FALSE(send(call("window|hide", {{"label", "main"}}), "tovik://localhost/", "second").ok);
  EXPECT_EQ(app.main.hides, 1);
  EXPECT_TRUE(commands.empty());
}

TEST_F(Router, FacilitiesGetGrantedOperationsOnly) {
  EXPECT_TRUE(send(call("autostart|enable")).ok);
  EXPECT_TRUE(send(call("opener|open_url", {{"url", "https://example.com/"}})).ok);
  // The recording facility would answer this with success, so the failure shows that the
  // permission check stopped it first.
  EXPECT_FALSE(send(call("opener|open_url", {{"url", "file:///etc/passwd"}})).ok);
  EXPECT_FALSE(send(call("opener|open_url")).ok);
  EXPECT_FALSE(send(call("opener|open_path", {{"path", "/etc/passwd"}})).ok);

  Reply not_built = send(call("app|name"));  // granted, but the shell offers it to no one
  EXPECT_FALSE(not_built.ok);
  EXPECT_EQ(not_built.payload, "app|name is not available");

  EXPECT_EQ(*facility_calls,
            (std::vector<std::string>{"autostart|enable {}",
                                      "opener|open_url {\"url\":\"https://example.com/\"}"}));
}

// An api_request as the page's bridge writes it, nesting `depth` levels deep:
// the message, its arguments, then the body's arrays. Made as text, since
// writing out a value that deep would itself recurse.
std::string api_request_nesting(std::size_t depth) {
  // The message and its arguments take two levels, so a depth of 32 leaves 30 arrays. The depth
  // must be at least 2, or the unsigned subtraction wraps round.
  const std::size_t body = depth - 2;
  return R"({"key":")" + key +
         R"(","command":"api_request","args":{"method":"POST","path":"/devices/a/commands","body":)" +
         std::string(body, '[') + std::string(body, ']') + "}}";
}

TEST_F(Router, AMessageNestedPastTheLimitIsRefusedBeforeItIsRead) {
  // 31 and 32 must pass, and 33 is the first refused. 60,000 shows that the refusal does not
  // depend on recursing through the text.
  for (std::size_t depth :
       {max_message_depth - 1, max_message_depth, max_message_depth + 1, std::size_t{60'000}}) {
    SCOPED_TRACE(depth);
    commands.clear();
    Reply reply = send_text(api_request_nesting(depth));
    const std::string body = std::string(depth - 2, '[') + std::string(depth - 2, ']');
    if (depth <= max_message_depth) {
      // The fixture's handler declines api_request, so the reply fails here too; the recorded call
      // is the proof that the message got through. JSON objects are written with sorted keys,
      // which puts "body" first though it was sent last.
      EXPECT_EQ(commands, std::vector<std::string>{"api_request {\"body\":" + body +
                                                   R"(,"method":"POST","path":"/devices/a/commands"})"});
    } else {
      EXPECT_FALSE(reply.ok);
      EXPECT_EQ(
          reply.payload,
          R"({"code":null,"kind":"invalid_request","message":"the request nests more than 32 levels deep"})");
      EXPECT_TRUE(commands.empty());
    }
  }
}

TEST_F(Router, RefusalsQuoteWhatTheCallerSentShortened) {
  const std::string sent(1'000'000, 'x');
  const std::string shown = std::string(input_excerpt_bytes, 'x') + "\u2026";
  struct Case {
    // In the second case the name already begins with the 7 bytes of "window|", which count
    // towards the excerpt, so 7 fewer x's are shown.
    json message;
    std::string refusal;
  } cases[] = {
      {call(sent), "unknown command " + shown},
      {call("window|" + sent), "window|" + shown.substr(7) + " not allowed: not granted"},
      {call("window|hide", {{"label", sent}}), "no window " + shown},
  };
  for (const Case& c : cases) {
    Reply reply = send(c.message);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.payload, c.refusal);
  }
}

TEST(InvokeKey, Is32LowerCaseHexDigitsAndNewEachTime) {
  std::string first = new_invoke_key();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two keys of 128 random bits coincide with negligible probability.
  EXPECT_NE(first, new_invoke_key());
}

}  // namespace
}  // namespace tovik

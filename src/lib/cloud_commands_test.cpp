// api_request and warm_up against the substitute cloud, with credentials
// saved through the command layer into a real keyring of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command_test_fixture.h"

namespace tovik {
namespace {

using nlohmann::json;

class CloudCommands : public testing::CommandsTest {};

// Members stand in alphabetical order, as the JSON library writes them, so the payload can be
// compared as text.
constexpr const char* not_configured =
    R"({"code":null,"kind":"not_configured","message":"No token saved yet"})";

// With nothing cached, the command goes through the keyring read, finds no credentials and is
// rejected before signing. No connection is opened either, which the request list alone would not
// show.
TEST_F(CloudCommands, ApiRequestBeforeAnySaveIsNotConfiguredAndSendsNothing) {
  Reply reply = call("api_request", {{"method", "GET"}, {"path", "/devices"}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.payload, not_configured);
  EXPECT_TRUE(test_cloud().requests().empty());
  EXPECT_EQ(test_cloud().tls_connections(), 0);
}

TEST_F(CloudCommands, ApiRequestAfterSaveReachesTheCloudSignedAndAnswersTheBody) {
  save_valid_credentials();
  Reply reply = call("api_request", {{"method", "GET"}, {"path", "/devices/C0FFEE000004/status"}});
  ASSERT_TRUE(reply.ok) << reply.payload;  // the substitute refuses a bad signature with 401
  json status = json::parse(reply.payload);
  EXPECT_EQ(status["temperature"], 21.5);
  // The reply must be the inner body: the fields of the device stand at the top level, without the
  // status code that wraps them in the cloud's answer.
  EXPECT_FALSE(status.contains("statusCode")) << "the envelope itself was passed on";

  auto requests = test_cloud().requests();
  ASSERT_EQ(requests.size(), 1u);
  // The caller's path has no version; the client puts "/v1.1" in front.
  EXPECT_EQ(requests[0].path, "/v1.1/devices/C0FFEE000004/status");
  for (const char* header : {"sign", "t", "nonce"}) EXPECT_TRUE(requests[0].header(header)) << header;
}

TEST_F(CloudCommands, ApiRequestBodyAbsentOrNullSendsNoBody) {
  save_valid_credentials();
  const json command = {{"command", "turnOn"}, {"parameter", "default"}, {"commandType", "command"}};
  struct Case {
    json args;
    json sent;  // the body that arrived, as JSON
    bool ok;    // the substitute knows no command without a body
  };
  const std::string path = "/devices/C0FFEE000001/commands";
  // Null and absent must behave alike. In both cases a request still goes out, its body parses to
  // an empty object, and the substitute turns it down.
  const Case cases[] = {
      {{{"method", "POST"}, {"path", path}, {"body", command}}, command, true},
      {{{"method", "POST"}, {"path", path}, {"body", nullptr}}, json::object(), false},
      {{{"method", "POST"}, {"path", path}}, json::object(), false},
  };
  for (const Case& c : cases) {
    // Clears the earlier case's request, so that exactly one is expected in every round.
    test_cloud().reset();
    Reply reply = call("api_request", c.args);
    EXPECT_EQ(reply.ok, c.ok) << c.args << ": " << reply.payload;
    auto requests = test_cloud().requests();
    ASSERT_EQ(requests.size(), 1u) << c.args;
    EXPECT_EQ(json::parse(requests[0].body), c.sent) << c.args;
  }
}

TEST_F(CloudCommands, ApiRequestPassesRequestFailuresOnUnchanged) {
  save_valid_credentials();
  // The HTTP status is 200 and the failure stands only in the envelope, so success must not be
  // judged by the status alone. Code 190 and the message have to reach the page as they came.
  test_cloud().queue(CloudBehaviour::envelope(
      200,
      {{"statusCode", 190}, {"message", "Device internal error due to device states not synchronized"}}));
  Reply api = call("api_request", {{"method", "GET"}, {"path", "/scenes"}});
  EXPECT_FALSE(api.ok);
  EXPECT_EQ(
      api.payload,
      R"({"code":190,"kind":"api","message":"Device internal error due to device states not synchronized"})");

  Reply refused = call("api_request", {{"method", "DELETE"}, {"path", "/devices"}});
  EXPECT_FALSE(refused.ok);
  // Only the kind and the null code are compared; the wording of the message is left open.
  EXPECT_EQ(json::parse(refused.payload)["kind"], "invalid_request");
  EXPECT_EQ(json::parse(refused.payload)["code"], nullptr);
}

TEST_F(CloudCommands, ManyConcurrentApiRequestsAreEachAnsweredOnce) {
  save_valid_credentials();
  constexpr int calls = 40;
  // Per call: how many answers it got, and whether the answer was a success.
  struct Tally {
    std::atomic<int> answers[calls] = {};
    std::atomic<int> successes{0};
    std::atomic<int> total{0};
  };
  // Each responder holds its own reference, so an answer that arrives after the test has given up
  // still writes to live memory.
  auto tally = std::make_shared<Tally>();
  const char* paths[] = {"/devices", "/scenes", "/devices/C0FFEE000001/status",
                         "/devices/C0FFEE000004/status"};
  for (int i = 0; i < calls; ++i) {
    // The command is a local that ends with each round, while its answer may come later; the
    // handler therefore has to move the responder out before it returns.
    CommandCall command{
        "api_request", {{"method", "GET"}, {"path", paths[i % 4]}}, Responder([tally, i](Reply reply) {
          // Answers may come from other threads, hence the atomics. The total is raised last, so
          // once the waiting loop reads 40, the other counters already include those answers.
          ++tally->answers[i];
          if (reply.ok) ++tally->successes;
          ++tally->total;
        })};
    ASSERT_EQ(dispatch_command(command, app_), Dispatch::handled);
  }
  // Polls every 5 ms and gives up after 60 seconds, so a lost answer fails the test instead of
  // hanging it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (tally->total < calls && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(tally->total.load(), calls);
  EXPECT_EQ(tally->successes.load(), calls);
  // The total alone could hide one call answered twice and another not at all; 40 calls over 4
  // paths make 10 of each.
  for (int i = 0; i < calls; ++i) EXPECT_EQ(tally->answers[i].load(), 1) << "call " << i;
  EXPECT_EQ(test_cloud().requests().size(), static_cast<std::size_t>(calls));
}

// The command resolves with null even if the warm-up throws, so the reply proves only that it
// ended. The count of HEAD requests shows that it took place.
TEST_F(CloudCommands, WarmUpSendsOneHeadRequestAndAnswersNull) {
  Reply reply = call("warm_up");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.payload, "null");
  EXPECT_EQ(test_cloud().head_requests(), 1);
}

}  // namespace
}  // namespace tovik

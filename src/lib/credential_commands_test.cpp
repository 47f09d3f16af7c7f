// has_credentials, save_credentials and clear_credentials against a real
// keyring of the test's own and the substitute cloud.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/command_test_fixture.h"

namespace tovik {
namespace {

using nlohmann::json;

class CredentialCommands : public testing::CommandsTest {};

TEST_F(CredentialCommands, NothingStoredAnswersFalse) {
  Reply has = call("has_credentials");
  EXPECT_TRUE(has.ok);
  EXPECT_EQ(has.payload, "false");
}

TEST_F(CredentialCommands, SaveVerifiesTheTrimmedPairAndAnswersTheDeviceList) {
  // Whitespace surrounds the token and follows the secret. text_argument passes both on as sent,
  // so the trimming checked here happens below the command.
  Reply saved = call("save_credentials", {{"token", " \t" + test_cloud().token() + "\n"},
                                          {"secret", test_cloud().secret() + "  "}});
  ASSERT_TRUE(saved.ok) << saved.payload;
  json devices = json::parse(saved.payload);
  ASSERT_TRUE(devices.contains("deviceList")) << saved.payload;
  EXPECT_EQ(devices["deviceList"][0]["deviceId"], "C0FFEE000001");

  // One request in all: the device list that verifies the pair is also the answer to the page.
  auto requests = test_cloud().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v1.1/devices");
  // Comparing inside EXPECT_TRUE prints only the expression on failure, where EXPECT_EQ would
  // print both values.
  EXPECT_TRUE(requests[0].header("authorization") == test_cloud().token());  // never printed

  EXPECT_EQ(call("has_credentials").payload, "true");
}

TEST_F(CredentialCommands, SaveRefusedBySwitchBotStoresNothing) {
  Reply saved = call("save_credentials", {{"token", test_cloud().token()}, {"secret", "not-the-secret"}});
  EXPECT_FALSE(saved.ok);
  // rfind from position 0 is a prefix test: code and kind are fixed, the message's wording is left
  // open.
  EXPECT_EQ(saved.payload.rfind(R"({"code":null,"kind":"unauthorized","message":")", 0), 0u) << saved.payload;
  EXPECT_EQ(call("has_credentials").payload, "false");
}

TEST_F(CredentialCommands, SaveWithABlankTokenMakesNoRequest) {
  // The blank token is still a string, so text_argument accepts it. The refusal therefore comes as
  // an error record, not as the plain text that starts with the command's name.
  Reply saved = call("save_credentials", {{"token", " \n "}, {"secret", test_cloud().secret()}});
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.payload,
            R"({"code":null,"kind":"invalid_input","message":"Both the token and the secret are needed"})");
  EXPECT_TRUE(test_cloud().requests().empty());
}

TEST_F(CredentialCommands, ClearRemovesTheStoredPairAndSucceedsWhenNothingIsStored) {
  save_valid_credentials();
  Reply cleared = call("clear_credentials");
  EXPECT_TRUE(cleared.ok);
  EXPECT_EQ(cleared.payload, "null");
  EXPECT_EQ(call("has_credentials").payload, "false");

  // The second clear finds nothing to remove and must still succeed; the fixture's SetUp relies on
  // the same when the keyring is already empty.
  Reply again = call("clear_credentials");
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.payload, "null");
}

}  // namespace
}  // namespace tovik

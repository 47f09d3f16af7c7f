// The fixture of the commands that reach the keyring and the SwitchBot cloud:
// one substitute cloud for the test process, the client pointed at it, and a
// keyring of the test process's own, emptied before each case.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "desktop-fixture/test_keyring.h"
#include "lib/dispatch_command.h"
#include "lib/test_doubles.h"
#include "switchbot/test_cloud.h"

namespace tovik::testing {

inline const bool keyring_of_its_own = use_test_keyring();

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_cloud().reset();
    Reply cleared = call("clear_credentials");
    ASSERT_TRUE(cleared.ok) << cleared.payload;
  }
  void TearDown() override { (void)call("clear_credentials"); }

  // Dispatches one call and waits (bounded) for its one answer.
  Reply call(std::string name, nlohmann::json args = nlohmann::json::object()) {
    ReplyLog log;
    CommandCall command{std::move(name), std::move(args), log.responder()};
    EXPECT_EQ(dispatch_command(command, app_), Dispatch::handled) << command.name;
    auto replies = log.wait_for(1);
    if (replies.empty()) {
      ADD_FAILURE() << command.name << " was not answered";
      return Reply{false, "no answer"};
    }
    return replies.front();
  }

  void save_valid_credentials() {
    Reply saved =
        call("save_credentials", {{"token", test_cloud().token()}, {"secret", test_cloud().secret()}});
    ASSERT_TRUE(saved.ok) << saved.payload;
    test_cloud().reset();  // the verification request is not the case's own traffic
  }

  FakeApp app_;
};

}  // namespace tovik::testing

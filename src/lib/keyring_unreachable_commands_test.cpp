// The credential commands when the keyring cannot be reached (a test process
// without a desktop of its own has no session bus): failures are "keychain"
// records, never a false or a success.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/test_doubles.h"

namespace tovik {
namespace {

TEST(KeyringUnreachable, CredentialCommandsRejectWithKindKeychain) {
  testing::FakeApp app;
  const std::pair<const char*, nlohmann::json> calls[] = {
      {"has_credentials", nlohmann::json::object()},
      {"clear_credentials", nlohmann::json::object()},
      {"api_request", {{"method", "GET"}, {"path", "/devices"}}},
  };
  for (const auto& [name, args] : calls) {
    testing::ReplyLog log;
    CommandCall call{name, args, log.responder()};
    ASSERT_EQ(dispatch_command(call, app), Dispatch::handled);
    auto replies = log.wait_for(1);
    ASSERT_EQ(replies.size(), 1u) << name;
    EXPECT_FALSE(replies[0].ok) << name;
    EXPECT_EQ(replies[0].payload.rfind(R"({"code":null,"kind":"keychain","message":")", 0), 0u)
        << name << ": " << replies[0].payload;
  }
}

}  // namespace
}  // namespace tovik

// warm_up while the SwitchBot host cannot be reached: the client points at a
// loopback port where nothing listens.
#include <gtest/gtest.h>

#include "lib/test_doubles.h"
#include "switchbot/test_endpoint.h"

namespace tovik {
namespace {

TEST(WarmUpUnreachable, StillAnswersNull) {
  use_test_endpoint_from_environment();
  testing::FakeApp app;
  testing::ReplyLog log;
  CommandCall call{"warm_up", nlohmann::json::object(), log.responder()};
  ASSERT_EQ(dispatch_command(call, app), Dispatch::handled);
  auto replies = log.wait_for(1);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].payload, "null");
}

}  // namespace
}  // namespace tovik

// Runs without a desktop of its own, so with a session bus address that leads
// nowhere: the keyring cannot be reached, and every operation must say so
// instead of crashing, hanging or reporting a missing entry.
#include <gtest/gtest.h>

#include "platform/credential_store.h"

namespace tovik {
namespace {

template <class Outcome>
void expect_system_failure(const Outcome& outcome) {
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(outcome));
  EXPECT_EQ(std::get<StoreFailure>(outcome).kind, StoreFailure::Kind::system);
  EXPECT_FALSE(std::get<StoreFailure>(outcome).description.empty());
}

TEST(CredentialStoreUnreachableTest, EveryOperationFailsWithADescription) {
  auto opened = system_credential_store().open_entry("app.tovik.desktop", "unreachable-test");
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CredentialEntry>>(opened));
  auto& entry = *std::get<std::unique_ptr<CredentialEntry>>(opened);
  expect_system_failure(entry.read_password());
  expect_system_failure(entry.write_password("text"));
  expect_system_failure(entry.delete_password());
}

}  // namespace
}  // namespace tovik

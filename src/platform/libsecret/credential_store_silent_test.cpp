// A keyring that owns its name on the session bus but never answers (a
// daemon that hangs): every operation gives up within a few seconds and says
// so. The program asks the keyring on its event loop's thread, where each
// wait holds the tray and the popup.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "desktop-fixture/desktop_environment.h"
#include "desktop-fixture/silent_keyring.h"
#include "platform/credential_store.h"

namespace tovik {
namespace {

testing::DesktopEnvironment& test_desktop = testing::use_test_desktop({.display = false});

template <class Outcome>
std::string failure_of(const Outcome& outcome) {
  if (!std::holds_alternative<StoreFailure>(outcome)) return "not a failure";
  return std::get<StoreFailure>(outcome).description;
}

TEST(CredentialStoreSilentTest, EveryOperationGivesUpWithinAFewSeconds) {
  testing::SilentKeyring keyring;
  ASSERT_TRUE(keyring.owns_name());
  auto opened = system_credential_store().open_entry("app.tovik.desktop", "silent-test");
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CredentialEntry>>(opened));
  CredentialEntry& entry = *std::get<std::unique_ptr<CredentialEntry>>(opened);

  // Generous beside the store's own few seconds, yet short of the 25 s that
  // a D-Bus call waits by default.
  constexpr auto bound = std::chrono::seconds(20);
  const std::pair<const char*, std::function<std::string()>> operations[] = {
      {"read", [&] { return failure_of(entry.read_password()); }},
      {"write", [&] { return failure_of(entry.write_password("text")); }},
      {"delete", [&] { return failure_of(entry.delete_password()); }},
  };
  for (const auto& [name, operation] : operations) {
    const auto started = std::chrono::steady_clock::now();
    const std::string failure = operation();
    EXPECT_LT(std::chrono::steady_clock::now() - started, bound) << name;
    EXPECT_TRUE(failure.ends_with("no answer within 5 seconds")) << name << ": " << failure;
  }
}

}  // namespace
}  // namespace tovik

// Saving against the substitute cloud on 127.0.0.1 and a real keyring of the
// test's own. Credentials are compared with EXPECT_TRUE so that a
// failure never prints them.
#include <gtest/gtest.h>

#include "credentials/credential_entry.h"
#include "credentials/stored_credentials.h"
#include "credentials/stored_text.h"
#include "desktop-fixture/test_keyring.h"
#include "switchbot/test_cloud.h"

namespace tovik {
namespace {

const bool keyring_of_its_own = testing::use_test_keyring();

std::unique_ptr<CredentialEntry> real_entry() {
  return std::get<std::unique_ptr<CredentialEntry>>(
      system_credential_store().open_entry(credential_service, credential_account));
}

std::optional<std::string> stored() {
  auto read = real_entry()->read_password();
  if (auto* text = std::get_if<std::string>(&read)) return *text;
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(read));
  return std::nullopt;
}

class SaveCredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cloud().reset();
    (void)real_entry()->delete_password();
  }
  void TearDown() override { (void)real_entry()->delete_password(); }

  static SubstituteCloud& cloud() { return test_cloud(); }
  Credentials good() const { return {cloud().token(), cloud().secret()}; }

  Result<nlohmann::json> save(std::string_view token, std::string_view secret) {
    return as_json(save_credentials(token, secret, system_credential_store(), cache_));
  }

  // A first successful save, so that later failures have something to keep.
  void save_good_pair() {
    ASSERT_TRUE(save(cloud().token(), cloud().secret()).ok());
    cloud().reset();
  }

  void expect_unchanged(const std::optional<Credentials>& before) {
    EXPECT_TRUE(stored() == (before ? std::optional(stored_text(*before)) : std::nullopt))
        << "keyring changed";
    EXPECT_TRUE(cache_.snapshot().credentials == before) << "cache changed";
  }

  CredentialCache cache_;
};

TEST_F(SaveCredentialsTest, TrimmedPairIsVerifiedStoredAndCached) {
  const std::string token = " \t\n" + cloud().token() + "\xE3\x80\x80\r\n";
  const std::string secret = "\xC2\xA0" + cloud().secret() + " \xE2\x80\xA8";
  auto saved = save(token, secret);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  EXPECT_EQ(saved.value().at("deviceList").at(0).at("deviceId"), "C0FFEE000001") << "the device-list body";

  const auto requests = cloud().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v1.1/devices");
  EXPECT_TRUE(requests[0].header("Authorization") == cloud().token()) << "the trimmed token was sent";

  EXPECT_TRUE(stored() == R"({"token":")" + cloud().token() + R"(","secret":")" + cloud().secret() + R"("})");
  EXPECT_TRUE(cache_.snapshot().credentials == good());
  auto loaded = load_credentials(system_credential_store(), cache_);
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(loaded.value() == good());
}

// An empty key, or one that cannot be sent (the whole rule has a table of its
// own), once trimmed.
TEST_F(SaveCredentialsTest, UnusablePairIsInvalidInputAndSendsNothing) {
  save_good_pair();
  const std::string both_needed = "Both the token and the secret are needed";
  const std::string rule =
      " can hold only letters A–Z, digits and symbols, without spaces, and at most 256 characters.";
  const std::string cases[][3] = {
      {"", "secret", both_needed},
      {"   ", "secret", both_needed},
      {"token", "\xE2\x80\x83\n\t", both_needed},
      {"\xC2\x85", "\xE2\x80\xAF", both_needed},
      {"  tok en  ", "secret", "“Token”" + rule},
      {"token", "\tsec\tret\n", "“Secret key”" + rule},
      {std::string(257, 't'), "secret", "“Token”" + rule},
  };
  for (const auto& [token, secret, message] : cases) {
    auto saved = save(token, secret);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), (CommandError{"invalid_input", std::nullopt, message}));
    expect_unchanged(good());
  }
  EXPECT_TRUE(cloud().requests().empty()) << "no request for an unusable token or secret";
}

TEST_F(SaveCredentialsTest, FailedVerificationStoresNothingAndKeepsOldPairAndCache) {
  save_good_pair();
  struct Case {
    const char* name;
    std::optional<CloudBehaviour> behaviour;
    int times;  // a reused connection that drops a request unanswered is tried again, on a fresh one
    std::string_view kind;
  };
  const Case cases[] = {
      {"pair rejected", std::nullopt, 0, "unauthorized"},
      {"connection dropped", CloudBehaviour::drop_connection(), 2, "network"},
      {"SwitchBot refuses", CloudBehaviour::envelope(200, {{"statusCode", 190}, {"message", "no"}}), 1,
       "api"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cloud().clear_queue();
    for (int time = 0; time < c.times; ++time) cloud().queue(*c.behaviour);
    // A pair the substitute rejects, unless a behaviour answers first.
    auto saved = save(c.behaviour ? cloud().token() + "-new" : "not-the-token", cloud().secret() + "-new");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().kind, c.kind) << saved.error().message;
    expect_unchanged(good());
  }
}

// The longest pair the rule lets through, every character of it one that its
// stored text escapes, still fits the store's 1280 UTF-16 code units: no
// pair is verified with SwitchBot only to be refused by the store.
TEST_F(SaveCredentialsTest, TheLongestSendablePairFitsTheStore) {
  const Credentials longest{std::string(256, '"'), std::string(256, '\\')};
  cloud().set_credentials(longest.token, longest.secret);
  auto saved = save(longest.token, longest.secret);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  EXPECT_TRUE(stored() == stored_text(longest));
}

}  // namespace
}  // namespace tovik

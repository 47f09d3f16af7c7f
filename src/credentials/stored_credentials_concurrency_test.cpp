// Several threads load and clear the credentials at once, through the
// process-wide cache and the real keyring, as the event loop and the task
// threads do. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "credentials/credential_entry.h"
#include "credentials/stored_credentials.h"

namespace tovik {
namespace {

std::unique_ptr<CredentialEntry> real_entry() {
  return std::get<std::unique_ptr<CredentialEntry>>(
      system_credential_store().open_entry(credential_service, credential_account));
}

TEST(StoredCredentialsConcurrencyTest, LoadsAndClearsFromManyThreadsSeeWholePairsOnly) {
  const Credentials pair{"tok", "sec"};
  constexpr int threads = 6;
  constexpr int rounds = 25;
  std::atomic<int> failures = 0;
  std::atomic<int> wrong_pairs = 0;

  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int round = 0; round < rounds; ++round) {
        if (t == 0 && round % 5 == 0) {
          if (!clear_credentials().ok()) ++failures;
        } else if (t == 1 && round % 5 == 2) {
          if (!std::holds_alternative<StoreOk>(real_entry()->write_password(R"(["tok","sec"])"))) ++failures;
        } else {
          auto loaded = load_credentials();
          if (!loaded.ok()) {
            ++failures;
          } else if (loaded.value() && !(*loaded.value() == pair)) {
            ++wrong_pairs;
          }
        }
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(wrong_pairs, 0);

  ASSERT_TRUE(clear_credentials().ok());
  auto loaded = load_credentials();
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded.value().has_value()) << "after the last clear nothing is cached or stored";
}

}  // namespace
}  // namespace tovik

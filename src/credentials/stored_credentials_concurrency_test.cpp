// Several threads load, save and clear the credentials at once, through the
// process-wide cache, a real keyring of the test's own and the substitute
// cloud, as the event loop and the task threads do. Run under
// ThreadSanitizer too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "credentials/stored_credentials.h"
#include "desktop-fixture/test_keyring.h"
#include "switchbot/test_cloud.h"

namespace tovik {
namespace {

const bool keyring_of_its_own = testing::use_test_keyring();

TEST(StoredCredentialsConcurrencyTest, LoadsSavesAndClearsFromManyThreadsSeeWholePairsOnly) {
  const Credentials pair{test_cloud().token(), test_cloud().secret()};
  constexpr int threads = 6;
  constexpr int rounds = 25;
  std::atomic<int> wrong_pairs = 0;
  std::mutex failures_mutex;
  std::vector<std::string> failures;  // store descriptions: never the secret
  auto failed = [&](std::string description) {
    std::lock_guard lock(failures_mutex);
    failures.push_back(std::move(description));
  };

  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int round = 0; round < rounds; ++round) {
        if (t == 0 && round % 5 == 0) {
          auto cleared = clear_credentials();
          if (!cleared.ok()) failed(cleared.error().message);
        } else if (t <= 2 && round % 5 == 2) {
          auto saved = save_credentials(" " + pair.token + "\n", pair.secret);
          if (!saved.ok()) failed(saved.error().message);
        } else {
          auto loaded = load_credentials();
          if (!loaded.ok()) {
            failed(loaded.error().message);
          } else if (loaded.value() && !(*loaded.value() == pair)) {
            ++wrong_pairs;
          }
        }
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_THAT(failures, ::testing::IsEmpty());
  EXPECT_EQ(wrong_pairs, 0);

  ASSERT_TRUE(clear_credentials().ok());
  auto loaded = load_credentials();
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded.value().has_value()) << "after the last clear nothing is cached or stored";
}

}  // namespace
}  // namespace tovik

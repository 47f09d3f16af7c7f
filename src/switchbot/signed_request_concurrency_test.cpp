// Concurrent use of the shared client; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "switchbot/cloud_client.h"
#include "switchbot/test_cloud.h"

namespace tovik {
namespace {

using nlohmann::json;

// Must be the first use of the client in its process (ctest runs each case
// in a process of its own).
TEST(SharedClient, ConcurrentFirstUsesCreateOneClient) {
  SubstituteCloud& cloud = test_cloud();
  cloud.reset();
  // Not std::barrier: GCC 12's, on systems without futexes (mingw), can
  // miss its last arrival and wait for ever.
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  HttpClient* seen[2] = {};
  std::optional<Result<json>> answers[2];
  std::thread users[2];
  for (int i = 0; i < 2; ++i) {
    users[i] = std::thread([&, i] {
      start.wait();
      std::future<Result<JsonText>> answer = signed_request(api("GET", "/devices"));
      seen[i] = &cloud_client();
      answers[i] = await(std::move(answer));
    });
  }
  go.set_value();
  for (auto& user : users) user.join();
  EXPECT_EQ(seen[0], seen[1]);
  for (auto& answer : answers) EXPECT_TRUE(answer->ok()) << answer->error().message;
}

TEST(SharedClient, ManyRequestsInFlightAtOnce) {
  SubstituteCloud& cloud = test_cloud();
  cloud.reset();
  constexpr int threads = 4;
  constexpr int per_thread = 8;
  std::vector<std::future<Result<JsonText>>> futures[threads];
  std::vector<std::thread> senders;
  senders.reserve(threads);
  for (int t = 0; t < threads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) {
        futures[t].push_back(
            signed_request(api(i % 2 ? "GET" : "POST", i % 2 ? "/scenes" : "/scenes/SCENE-0001/execute")));
      }
    });
  }
  for (auto& sender : senders) sender.join();
  int ok = 0;
  for (auto& list : futures) {
    for (auto& future : list) {
      Result<json> answer = await(std::move(future));
      ok += answer.ok() ? 1 : 0;
      if (!answer.ok()) ADD_FAILURE() << answer.error().message;
    }
  }
  EXPECT_EQ(ok, threads * per_thread);
  EXPECT_EQ(cloud.requests().size(), static_cast<std::size_t>(threads * per_thread));
}

}  // namespace
}  // namespace tovik

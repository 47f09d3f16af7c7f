/*
 * Checks the worker pool by what its tasks are seen to do, through gates, promises and a reply
 * log. The test thread limits each wait for a result, so a task that never runs shows up as a
 * failed expectation instead of a hang. Since workers are detached and nothing joins them,
 * whatever a task touches must outlive it or be owned by it.
 */
#include "lib/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "lib/test_doubles.h"

namespace tovik {
namespace {

using namespace std::chrono_literals;

// A count that tasks raise and wait on, each wait bounded.
class Gate {
 public:
  void arrive() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  bool wait_for_count(int count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    // The predicate looks at the count first, so arrivals from before the wait are not missed;
    // false means the limit passed with too few.
    return changed_.wait_for(lock, limit, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(TaskRuntime, RunsAnyNumberOfBlockingTasksAtOnce) {
  // Every task waits until all have started: a runtime with a fixed number of
  // threads would leave some unstarted and the waits would run out.
  constexpr int tasks = 48;
  struct Shared {
    Gate started;
    Gate finished;
    std::atomic<int> saw_all{0};
  };
  // Shared with the tasks because a failed ASSERT returns from the test while some of them may
  // still be waiting on the gates.
  auto shared = std::make_shared<Shared>();
  TaskRuntime runtime(1s);
  for (int i = 0; i < tasks; ++i) {
    runtime.spawn([shared] {
      shared->started.arrive();
      if (shared->started.wait_for_count(tasks)) ++shared->saw_all;
      shared->finished.arrive();
    });
  }
  // This outlasts the 10 s a task waits for the others, so tasks whose wait ran out can still
  // arrive here; saw_all then tells them from the ones that succeeded.
  ASSERT_TRUE(shared->finished.wait_for_count(tasks, 30s));
  EXPECT_EQ(shared->saw_all.load(), tasks);
}

TEST(TaskRuntime, ATaskThatThrowsStillAnswersItsCallAndOthersRun) {
  testing::ReplyLog log;
  TaskRuntime runtime(1s);
  runtime.spawn([responder = log.responder()]() mutable {
    // The exception leaves the responder unanswered inside the closure. The worker swallows it and
    // destroys the task, and the responder's destructor sends the failure reply expected below.
    throw std::runtime_error("unexpected");
    std::move(responder).resolve(nullptr);
  });
  runtime.spawn([responder = log.responder()]() mutable { std::move(responder).resolve(1); });
  auto replies = log.wait_for(2);
  ASSERT_EQ(replies.size(), 2u);
  int ok = 0;
  // The two tasks may run on different workers, so their replies can come in either order and are
  // told apart by ok.
  for (const Reply& reply : replies) {
    if (reply.ok) {
      ++ok;
      EXPECT_EQ(reply.payload, "1");
    } else {
      EXPECT_EQ(reply.payload, "the command ended without an answer");
    }
  }
  EXPECT_EQ(ok, 1);
}

TEST(TaskRuntime, WorkSpawnedAsIdleWorkersRetireIsNeverStranded) {
  // Spawns land around the moment idle workers give up, again and again.
  TaskRuntime runtime(1ms);
  for (int i = 0; i < 300; ++i) {
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    runtime.spawn([ran = std::move(ran)]() mutable { ran.set_value(); });
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready) << "task " << i << " never ran";
    // The pauses cycle through 0, 400, 800, 1200 and 1600 microseconds, on both sides of the 1 ms
    // idle limit, so a spawn may find its worker waiting, leaving or gone.
    std::this_thread::sleep_for(std::chrono::microseconds(400 * (i % 5)));
  }
}

TEST(TaskRuntime, TasksStartedBeforeTheRuntimeGoesStillFinish) {
  std::promise<void> release;
  std::promise<void> finished;
  std::future<void> finished_future = finished.get_future();
  {
    // The task stays blocked until release is set after this scope, so a destructor that joined
    // its workers would hang here. A worker also looks at the queue before it heeds stopping, so a
    // task not yet taken still runs.
    TaskRuntime runtime(1s);
    runtime.spawn([gate = release.get_future(), finished = std::move(finished)]() mutable {
      gate.wait();
      finished.set_value();
    });
  }
  release.set_value();
  EXPECT_EQ(finished_future.wait_for(10s), std::future_status::ready);
}

TEST(TaskRuntime, TheProcessWideRuntimeRunsTasks) {
  testing::ReplyLog log;
  spawn_task([responder = log.responder()]() mutable { std::move(responder).resolve("done"); });
  auto replies = log.wait_for(1);
  ASSERT_EQ(replies.size(), 1u);
  // The payload is JSON text, hence the quotes inside the raw string.
  EXPECT_EQ(replies[0].payload, R"("done")");
}

}  // namespace
}  // namespace tovik

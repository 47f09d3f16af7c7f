#include "lib/task_runtime.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tovik {

struct TaskRuntime::State {
  explicit State(std::chrono::milliseconds limit) : idle_limit(limit) {}

  const std::chrono::milliseconds idle_limit;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> queue;  // tasks not yet taken by a worker
  std::size_t idle = 0;    // workers waiting for work
  bool stopping = false;
};

namespace {

// Runs the task and destroys it, with what it owns, before returning.
void run_and_drop(Task task) {
  try {
    task();
  } catch (...) {
    // Dropped on purpose: destroying the task's owned state is how its
    // outcome (an answer to the page) still gets out.
  }
}

}  // namespace

void TaskRuntime::work(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    while (state->queue.empty()) {
      if (state->stopping) return;
      ++state->idle;
      bool has_work = state->wake.wait_for(lock, state->idle_limit,
                                           [&] { return !state->queue.empty() || state->stopping; });
      --state->idle;
      // The queue is checked under the lock before leaving, so a task
      // queued for this worker at the moment it times out is still taken.
      if (!has_work) return;
    }
    Task task = std::move(state->queue.front());
    state->queue.pop_front();
    lock.unlock();
    run_and_drop(std::move(task));
    lock.lock();
  }
}

TaskRuntime::TaskRuntime(std::chrono::milliseconds idle_limit)
    : state_(std::make_shared<State>(idle_limit)) {}

TaskRuntime::~TaskRuntime() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->wake.notify_all();
}

void TaskRuntime::spawn(Task task) {
  std::unique_lock lock(state_->mutex);
  state_->queue.push_back(std::move(task));
  // Each queued task needs a waiting worker of its own; otherwise a new one
  // starts, so that no task waits behind a blocked one.
  if (state_->idle >= state_->queue.size()) {
    state_->wake.notify_one();
    return;
  }
  try {
    std::thread(work, state_).detach();
  } catch (const std::system_error&) {
    // No thread to run it: drop the task outside the lock, so that what it
    // owns (an unanswered Responder) answers instead of waiting forever.
    Task dropped = std::move(state_->queue.back());
    state_->queue.pop_back();
    lock.unlock();
  }
}

void spawn_task(Task task) {
  // Never destroyed: workers may still run when the process ends. Idle
  // workers last longer than the page's 45 s warm-up interval, so a popup
  // kept open reuses its worker instead of starting a thread each time.
  static TaskRuntime* const runtime = new TaskRuntime(std::chrono::seconds(60));
  runtime->spawn(std::move(task));
}

}  // namespace tovik

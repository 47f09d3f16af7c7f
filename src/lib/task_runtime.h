// The multi-threaded runtime for work that waits: network requests, keyring
// calls and the futures they return.
//
// Any number of tasks run at once; a task never waits for another to end, so
// a task may block as long as it likes. Workers are reused while work keeps
// coming and end after sitting idle for a while. Nothing joins them: the
// program may end while tasks still run (quitting does not wait for an open
// request), so a task reports only through what it owns, such as the
// Responder of its call. An exception that escapes a task ends that task
// alone; what the task owned is then destroyed, and an unanswered Responder
// answers from its destructor.
#pragma once

#include <chrono>
#include <memory>

#include "lib/task.h"

namespace tovik {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::chrono::milliseconds idle_limit);
  // Tasks already started still run to their end.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Starts the task on a worker thread and returns at once. Any thread may call it.
  void spawn(Task task);

 private:
  struct State;
  // A worker's loop; it shares the state, so it may outlive the runtime.
  static void work(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// The process-wide runtime, made on first use and never torn down.
void spawn_task(Task task);

}  // namespace tovik

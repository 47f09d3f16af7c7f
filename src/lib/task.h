// A unit of work for the task runtime: a move-only callable, so that a task
// can own what it answers through (a Responder cannot be copied).
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tovik {

class Task;

// Any callable but a Task itself, which moves instead.
template <class F>
concept TaskWork = std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, Task>;

class Task {
 public:
  // The constraint keeps Task's own move constructor in charge of Tasks.
  template <TaskWork F>
  Task(F&& work)  // NOLINT(bugprone-forwarding-reference-overload)
      : impl_(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(work))) {}

  void operator()() { impl_->run(); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void run() = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F&& f) : work(std::move(f)) {}
    explicit Impl(const F& f) : work(f) {}
    void run() override { work(); }
    F work;
  };
  std::unique_ptr<Base> impl_;
};

}  // namespace tovik

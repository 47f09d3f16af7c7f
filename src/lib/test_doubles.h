// Test doubles for the command layer: a reply log that stands in for the
// shell's bridge, and an application shell with a tray item and an exit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/dispatch_command.h"
#include "lib/responder.h"
#include "lib/shell/app_services.h"

namespace tovik::testing {

// Collects the replies of any number of responders, from any thread.
class ReplyLog {
 public:
  Responder responder() {
    return Responder([this](Reply reply) {
      std::lock_guard lock(mutex_);
      replies_.push_back(std::move(reply));
      arrived_.notify_all();
    });
  }

  // Waits (bounded) for `count` replies and returns all replies so far.
  std::vector<Reply> wait_for(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, limit, [&] { return replies_.size() >= count; });
    return replies_;
  }

  std::vector<Reply> replies() {
    std::lock_guard lock(mutex_);
    return replies_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Reply> replies_;
};

class FakeMenuItem : public MenuItem {
 public:
  bool set_text(std::string_view new_text) override {
    if (fail) return false;
    text = new_text;
    return true;
  }
  std::string text = "Quit";
  bool fail = false;
};

class FakeApp : public AppServices {
 public:
  Window* window(std::string_view) override { return nullptr; }
  void register_tray_labels(TrayLabels labels) override {
    if (!labels_) labels_ = std::move(labels);
  }
  TrayLabels* tray_labels() override { return labels_ ? &*labels_ : nullptr; }
  bool request_exit(int code) override {
    if (!loop_running) return false;
    exit_requests.push_back(code);
    return true;
  }
  // Ends the (forked) test process the way the shell ends the program.
  [[noreturn]] void exit_now(int code) override { std::_Exit(code); }

  bool loop_running = true;
  std::vector<int> exit_requests;

 private:
  std::optional<TrayLabels> labels_;
};

struct Outcome {
  Dispatch dispatch;
  std::optional<Reply> reply;
};

// Dispatches one call and gives the router's verdict and the reply it gave
// before returning, if any. A reply that comes later, from a task, is kept
// out of the outcome but still lands safely.
inline Outcome dispatch_now(AppServices& app, std::string name,
                            nlohmann::json args = nlohmann::json::object()) {
  struct Slot {
    std::mutex mutex;
    std::optional<Reply> reply;
  };
  auto slot = std::make_shared<Slot>();
  CommandCall call{std::move(name), std::move(args), Responder([slot](Reply reply) {
                     std::lock_guard lock(slot->mutex);
                     slot->reply = std::move(reply);
                   })};
  Dispatch dispatch = dispatch_command(call, app);
  std::lock_guard lock(slot->mutex);
  return Outcome{dispatch, slot->reply};
}

}  // namespace tovik::testing

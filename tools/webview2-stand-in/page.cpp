/*
 * Plays the page by taking steps one at a time from the front of the shared script. next() either
 * queues the following step itself or sets waiting_ and leaves that to loaded() or replied().
 * Steps are queued through later(), so they start from the message loop and not inside the host's
 * call that released them. The first step needs a loaded() call, which also supplies the view.
 */
#include <nlohmann/json.hpp>

#include "stand_in.h"

namespace tovik::stand_in {

// Never destroyed, as nothing of the stand-in is: the host's process
// ends without unwinding, and the library's destructors would run while it
// ends.
Page& page() {
  static Page& instance = *new Page;
  return instance;
}

void Page::loaded(StandInWebView& view) {
  view_ = ComRef<StandInWebView>::borrow(&view);
  // A load nobody waits for only changes the view; going on would start a second chain of steps.
  if (waiting_ != Waiting::load) return;
  waiting_ = Waiting::nothing;
  later([this] { next(); });
}

void Page::replied(std::string_view json) {
  const nlohmann::json reply = nlohmann::json::parse(json, nullptr, false);
  // is_object() must come before value(), which throws on other types. Replies with another id are
  // ignored.
  if (waiting_ != Waiting::reply || !reply.is_object() || reply.value("id", nlohmann::json()) != awaited_id_)
    return;
  waiting_ = Waiting::nothing;
  later([this] { next(); });
}

void Page::await_reply_to(std::int64_t id) {
  waiting_ = Waiting::reply;
  awaited_id_ = id;
}

void Page::next() {
  std::deque<std::string>& steps = script().steps;
  if (steps.empty()) {
    record("page: script done");
    return;
  }
  const std::string step = std::move(steps.front());
  steps.pop_front();
  record("page: step " + step);
  const std::size_t space = step.find(' ');
  const std::string verb = step.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : step.substr(space + 1);

  if (verb == "call") {
    // As the bridge script posts a call: the next id, the page's key.
    const std::size_t end = rest.find(' ');
    nlohmann::json args = nlohmann::json::object();
    if (end != std::string::npos) args = nlohmann::json::parse(rest.substr(end + 1), nullptr, false);
    const std::int64_t id = ++last_id_;
    const nlohmann::json message = {
        {"id", id}, {"key", view_->invoke_key()}, {"command", rest.substr(0, end)}, {"args", args}};
    // Set before posting, since the host may reply within the call; replied() would otherwise
    // ignore that reply and the steps would stop.
    await_reply_to(id);
    view_->post_to_host(message.dump());
    return;
  }
  if (verb == "send") {
    std::string text = rest;
    if (const std::size_t key = text.find("$KEY"); key != std::string::npos) {
      text.replace(key, 4, view_->invoke_key());
    }
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    // Only an integer id is waited for: {"id":7} waits, while {"id":"7"} or invalid JSON goes
    // straight on.
    const bool answered = message.is_object() && message.contains("id") && message["id"].is_number_integer();
    if (answered) await_reply_to(message["id"].get<std::int64_t>());
    view_->post_to_host(text);
    if (!answered) later([this] { next(); });
    return;
  }
  if (verb == "process-failed") {
    // Set first, as the host may load the page again during fail_process.
    waiting_ = Waiting::load;
    view_->fail_process(std::atoi(rest.c_str()));
    return;
  }
  if (verb == "navigate") {
    (void)view_->navigation_allowed(rest);
  } else if (verb == "new-window") {
    view_->request_new_window(rest);
  } else if (verb == "fetch") {
    (void)view_->fetch(rest);
  } else {
    record("page: no such step");
  }
  later([this] { next(); });
}

}  // namespace tovik::stand_in

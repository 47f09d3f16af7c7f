#include "lib/responder.h"

#include <utility>

namespace tovik {

namespace {

// The page must never be left waiting: a responder dropped unanswered (a task
// that ended by an exception, a task the runtime could not start) says so.
constexpr const char* dropped_text = "the command ended without an answer";

// Text the page can parse even when a value holds invalid UTF-8 (a keyring's
// message, say): such bytes become U+FFFD instead of throwing here.
std::string compact_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Responder::Responder(Sink sink) : sink_(std::move(sink)) {}

Responder::Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}

Responder::~Responder() {
  if (sink_) send(Reply{false, dropped_text});
}

void Responder::resolve(const nlohmann::json& value) && { send(Reply{true, compact_text(value)}); }

void Responder::resolve(JsonText value) && { send(Reply{true, std::move(value.text)}); }

void Responder::reject(const CommandError& error) && {
  send(Reply{false, compact_text(command_error_json(error))});
}

void Responder::reject_text(std::string text) && { send(Reply{false, std::move(text)}); }

void Responder::send(Reply reply) {
  // Taking the sink out first makes this responder spent before the sink
  // runs, so a second answer, or the destructor, cannot reach it again.
  Sink sink = std::exchange(sink_, nullptr);
  if (sink) sink(std::move(reply));
}

}  // namespace tovik

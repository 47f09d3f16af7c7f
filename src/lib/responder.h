// The one-shot reply channel of a command call from the page.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/command_error.h"
#include "core/json_text.h"

namespace tovik {

// What reaches the page. ok: `payload` is the JSON text of the resolved value.
// Not ok: `payload` is the rejection, either the compact JSON text of a
// CommandError or the shell's own plain-text refusal.
struct Reply {
  bool ok = false;
  std::string payload;
};

// Answered exactly once. The sink may be called on any thread; the shell's
// sink carries the reply to the UI thread itself. Move-only; the answering
// calls consume it. A responder destroyed unanswered still answers, with a
// plain-text rejection, so that no call of the page is left open forever.
class Responder {
 public:
  using Sink = std::function<void(Reply)>;

  explicit Responder(Sink sink);
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(const nlohmann::json& value) &&;
  // A value already in JSON text, handed through as it is.
  void resolve(JsonText value) &&;
  void reject(const CommandError& error) &&;
  // The shell's own refusal (unknown command, bad argument): plain text.
  void reject_text(std::string text) &&;

 private:
  void send(Reply reply);
  Sink sink_;
};

}  // namespace tovik

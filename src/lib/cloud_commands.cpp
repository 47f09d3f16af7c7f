// The commands that talk to the SwitchBot cloud: a relayed API request and
// the connection warm-up. Neither waits on the UI thread: the request is
// answered from the HTTPS client's thread, and what must block (a keyring
// read, the warm-up) runs as a task.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "credentials/stored_credentials.h"
#include "lib/command_call.h"
#include "lib/commands.h"
#include "lib/task_runtime.h"
#include "switchbot/cloud_client.h"
#include "switchbot/signed_request.h"

namespace tovik::commands {
namespace {

// Signs and sends the request with the loaded credentials; the answer comes
// from the HTTPS client's thread once it is in, so that no thread waits for it.
void send_with(ApiRequest request, Result<std::optional<Credentials>> loaded, Responder responder) {
  if (!loaded) return std::move(responder).reject(loaded.error());
  if (!loaded.value()) {
    return std::move(responder).reject({"not_configured", std::nullopt, "No token saved yet"});
  }
  request.credentials = *std::move(loaded).value();
  signed_request(std::move(request),
                 [responder = std::make_shared<Responder>(std::move(responder))](Result<JsonText> result) {
                   answer(std::move(*responder), std::move(result));
                 });
}

}  // namespace

void api_request(CommandCall& call, AppServices&) {
  std::optional<std::string> method = text_argument(call, "method");
  if (!method) return;
  std::optional<std::string> path = text_argument(call, "path");
  if (!path) return;
  ApiRequest request{*std::move(method), *std::move(path), std::nullopt, {}};
  // Absent or null: no body.
  if (auto found = call.args.find("body"); found != call.args.end() && !found->is_null()) {
    request.body = *found;
  }

  // Signing and sending never block, so with the credentials cached the
  // request leaves from here; only a keyring read needs a task.
  if (std::optional<Credentials> cached = cached_credentials()) {
    return send_with(std::move(request), std::move(cached), std::move(call.responder));
  }
  spawn_task([request = std::move(request), responder = std::move(call.responder)]() mutable {
    send_with(std::move(request), load_credentials(), std::move(responder));
  });
}

void warm_up(CommandCall& call, AppServices&) {
  spawn_task([responder = std::move(call.responder)]() mutable {
    try {
      warm_up_connection().wait();
    } catch (...) {
      // Whatever became of the warm-up, the page only hears that it ended.
    }
    std::move(responder).resolve(nullptr);
  });
}

}  // namespace tovik::commands

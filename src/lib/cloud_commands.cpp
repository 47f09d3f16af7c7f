// The commands that talk to the SwitchBot cloud: a relayed API request and
// the connection warm-up. Both wait on the network, so each runs as a task.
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

void api_request(CommandCall& call, AppServices&) {
  std::optional<std::string> method = text_argument(call, "method");
  if (!method) return;
  std::optional<std::string> path = text_argument(call, "path");
  if (!path) return;
  std::optional<nlohmann::json> body;  // absent or null: no body
  if (auto found = call.args.find("body"); found != call.args.end() && !found->is_null()) body = *found;

  spawn_task([method = *std::move(method), path = *std::move(path), body = std::move(body),
              responder = std::move(call.responder)]() mutable {
    Result<std::optional<Credentials>> loaded = load_credentials();
    if (!loaded) return std::move(responder).reject(loaded.error());
    if (!loaded.value()) {
      return std::move(responder).reject({"not_configured", std::nullopt, "No token saved yet"});
    }
    // Answered from the HTTPS client's thread once the answer is in: no task
    // waits for it.
    signed_request({std::move(method), std::move(path), std::move(body), *std::move(loaded).value()},
                   [responder = std::make_shared<Responder>(std::move(responder))](Result<JsonText> result) {
                     answer(std::move(*responder), std::move(result));
                   });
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

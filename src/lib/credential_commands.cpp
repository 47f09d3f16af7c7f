// The commands over the stored SwitchBot credentials. Checking and clearing
// answer at once; saving first verifies the pair with SwitchBot, so it runs
// as a task.
#include <optional>
#include <string>
#include <utility>

#include "credentials/stored_credentials.h"
#include "lib/command_call.h"
#include "lib/commands.h"
#include "lib/task_runtime.h"

namespace tovik::commands {

void save_credentials(CommandCall& call, AppServices&) {
  std::optional<std::string> token = text_argument(call, "token");
  if (!token) return;
  std::optional<std::string> secret = text_argument(call, "secret");
  if (!secret) return;
  spawn_task([token = *std::move(token), secret = *std::move(secret),
              responder = std::move(call.responder)]() mutable {
    answer(std::move(responder), tovik::save_credentials(token, secret));
  });
}

void has_credentials(CommandCall& call, AppServices&) {
  // Through the load, so that a successful read also fills the cache.
  Result<std::optional<Credentials>> loaded = load_credentials();
  if (!loaded) return std::move(call.responder).reject(loaded.error());
  std::move(call.responder).resolve(loaded.value().has_value());
}

void clear_credentials(CommandCall& call, AppServices&) {
  Result<Done> cleared = tovik::clear_credentials();
  if (!cleared) return std::move(call.responder).reject(cleared.error());
  std::move(call.responder).resolve(nullptr);
}

}  // namespace tovik::commands

/*
 * Runs one request through the program's own signing with a client that records it, then turns the
 * recorded headers into "name: value" lines and adds the user-agent from the client's settings.
 */
#include "signed_request_lines.h"

#include <functional>
#include <utility>

#include "platform/http_client.h"
#include "switchbot/cloud_client.h"
#include "switchbot/send_signed.h"

namespace tovik::bench {
namespace {

// Keeps the request it is given and sends nothing.
class RecordingClient final : public HttpClient {
 public:
  void send(HttpRequest request, std::function<void(HttpOutcome)>) override { sent = std::move(request); }
  HttpRequest sent;
};

}  // namespace

std::vector<std::string> signed_request_lines(const Credentials& credentials) {
  RecordingClient recorder;
  send_signed_request([&recorder]() -> HttpClient& { return recorder; }, "https://127.0.0.1",
                      ApiRequest{"GET", "/devices", std::nullopt, credentials}, [](Result<JsonText>) {});
  std::vector<std::string> lines;
  // Read straight after the call above, so the signing must hand over its request before it
  // returns.
  for (const auto& [name, value] : recorder.sent.headers) lines.push_back(name + ": " + value);
  lines.push_back("user-agent: " + cloud_client_settings().user_agent);
  return lines;
}

}  // namespace tovik::bench

/*
 * Builds the process-wide HTTP client on first use and sends one HEAD request through it, so that
 * its connection can already be open when a signed request follows.
 */
#include "switchbot/cloud_client.h"

#include <memory>

#include "platform/fatal.h"
#include "switchbot/settings.h"

namespace tovik {

HttpClientSettings cloud_client_settings() {
  HttpClientSettings settings;
  settings.user_agent = "Tovik/" TOVIK_VERSION;
  settings.total_timeout = std::chrono::seconds(15);
  settings.idle_lifetime = std::chrono::seconds(120);
  settings.keepalive_idle = std::chrono::seconds(30);
  settings.ca_file = cloud_endpoint().ca_file;
  return settings;
}

HttpClient& cloud_client() {
  // Deliberately never destroyed: requests may still be in flight at exit.
  static HttpClient* const client = [] {
    Result<std::unique_ptr<HttpClient>> made = make_http_client(cloud_client_settings());
    // Has to end the process here: the next line takes the value, which a failed result doesn't
    // have.
    if (!made) fatal("HTTP client: " + made.error().message);
    return std::move(made).value().release();
  }();
  return *client;
}

std::future<void> warm_up_connection() {
  // Shared with the callback, because this function returns before the answer arrives.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> future = done->get_future();
  HttpRequest request;
  request.method = "HEAD";
  request.url = cloud_endpoint().host_url;
  cloud_client().send(std::move(request), [done](const HttpOutcome&) { done->set_value(); });
  return future;
}

}  // namespace tovik

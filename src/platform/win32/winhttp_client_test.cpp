// What the WinHTTP client does beyond the shared client tests: it trusts
// nothing but the Windows root store, and refuses what WinHTTP cannot do.
// Run beside a substitute cloud (with-substitute-cloud.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include <nlohmann/json.hpp>

#include "platform/http_client.h"

namespace tovik {
namespace {

using nlohmann::json;

HttpOutcome get(HttpClient& client, const std::string& url) {
  auto done = std::make_shared<std::promise<HttpOutcome>>();
  std::future<HttpOutcome> outcome = done->get_future();
  client.send(HttpRequest{"GET", url, std::nullopt, {}, {}},
              [done](HttpOutcome o) { done->set_value(std::move(o)); });
  if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready) std::abort();
  return outcome.get();
}

std::unique_ptr<HttpClient> new_client() {
  HttpClientSettings settings;
  settings.user_agent = "Tovik/0.2.0";
  // The program's own limit: on a loaded machine Wine's refusal of an
  // unknown authority alone has taken over 5 s.
  settings.total_timeout = std::chrono::seconds(15);
  Result<std::unique_ptr<HttpClient>> made = make_http_client(settings);
  EXPECT_TRUE(made.ok());
  return made.ok() ? std::move(made).value() : nullptr;
}

// The substitute cloud runs beside this program, but unlike the other
// client tests this one never puts its authority into the root store.
TEST(WinHttpClient, AServerSignedByAnAuthorityOutsideTheRootStoreIsRefused) {
  const char* greeting = std::getenv("TOVIK_SUBSTITUTE_CLOUD");
  ASSERT_NE(greeting, nullptr);
  const int port = json::parse(greeting).at("port").get<int>();
  auto client = new_client();
  HttpOutcome refused = get(*client, "https://127.0.0.1:" + std::to_string(port) + "/v1.1/scenes");
  ASSERT_TRUE(std::holds_alternative<HttpFailure>(refused));
  EXPECT_TRUE(std::get<HttpFailure>(refused).before_head);
  EXPECT_FALSE(std::get<HttpFailure>(refused).timed_out);
}

TEST(WinHttpClient, RefusesWhatWinHttpCannotDo) {
  HttpClientSettings settings;
  settings.ca_file = "C:\\authority.pem";
  Result<std::unique_ptr<HttpClient>> made = make_http_client(settings);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().kind, "network");

  auto client = new_client();
  HttpOutcome plain = get(*client, "http://127.0.0.1:1/");
  ASSERT_TRUE(std::holds_alternative<HttpFailure>(plain));
  EXPECT_EQ(std::get<HttpFailure>(plain).description, "Only https addresses are allowed");

  _putenv_s("HTTPS_PROXY", "socks5://127.0.0.1:1080");
  _putenv_s("NO_PROXY", "");
  HttpOutcome socks = get(*client, "https://127.0.0.1:1/");
  _putenv_s("HTTPS_PROXY", "");
  ASSERT_TRUE(std::holds_alternative<HttpFailure>(socks));
  EXPECT_EQ(std::get<HttpFailure>(socks).description, "A socks5 proxy cannot be used; use an http:// proxy");
}

}  // namespace
}  // namespace tovik

#include "switchbot/signed_request.h"

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/utf8.h"
#include "switchbot/allow_list.h"
#include "switchbot/cloud_client.h"
#include "switchbot/send_signed.h"
#include "switchbot/sendable_credentials.h"
#include "switchbot/settings.h"
#include "switchbot/signing.h"

namespace tovik {
namespace {

using nlohmann::json;

HttpRequest build_request(std::string_view base_url, ApiRequest& api) {
  std::string t = std::to_string(unix_time_ms());
  std::string nonce = new_nonce();
  HttpRequest request;
  request.method = api.method;
  request.url = std::string(base_url) + api.path;
  if (api.method == "POST") {
    // Compact, keys in byte order (nlohmann keeps objects sorted), UTF-8.
    request.body = api.body ? api.body->dump(-1, ' ', false, json::error_handler_t::replace) : "{}";
  }
  std::string sign = request_signature(api.credentials.token, t, nonce, api.credentials.secret);
  request.headers = {
      {"authorization", api.credentials.token},
      {"sign", std::move(sign)},
      {"t", std::move(t)},
      {"nonce", std::move(nonce)},
      {"content-type", "application/json; charset=utf8"},
  };
  request.unread_body_statuses = {401, 429};
  return request;
}

// What the caller receives for a finished exchange.
Result<JsonText> answer_of(const HttpOutcome& outcome) {
  if (const auto* failure = std::get_if<HttpFailure>(&outcome)) {
    if (failure->too_long) return CommandError{"bad_response", std::nullopt, failure->description};
    if (failure->before_head && failure->timed_out) {
      return CommandError{"timeout", std::nullopt, "SwitchBot didn't answer in time"};
    }
    return CommandError{"network", std::nullopt, failure->description};
  }
  const auto& response = std::get<HttpResponse>(outcome);
  if (response.status == 429) return CommandError{"rate_limited", std::nullopt, "Too many requests"};
  if (response.status == 401) {
    return CommandError{"unauthorized", std::nullopt,
                        "Token or secret was rejected (or the daily limit of 10,000 calls was reached)"};
  }
  // The envelope check accepts valid UTF-8 only, so an answer it reads needs
  // no repair and no pass of its own; only a refused one is looked at again,
  // repaired, when its bytes were at fault.
  Result<JsonText> read = parse_envelope(response.status, response.body);
  if (read || read.error().kind != "bad_response" || is_valid_utf8(response.body)) return read;
  return parse_envelope(response.status, to_valid_utf8(response.body));
}

}  // namespace

void send_signed_request(const std::function<HttpClient&()>& client, std::string_view base_url,
                         ApiRequest request, ApiAnswer on_answer) {
  // The allow-list and the credentials' check run before the clock, the
  // random source or the client (which a first use would create) are touched.
  if (auto refused = check_allowed(request.method, request.path)) return on_answer(std::move(*refused));
  if (auto refused = unsendable_credentials(request.credentials)) return on_answer(std::move(*refused));
  client().send(
      build_request(base_url, request),
      [on_answer = std::move(on_answer)](const HttpOutcome& outcome) { on_answer(answer_of(outcome)); });
}

std::future<Result<JsonText>> send_signed_request(const std::function<HttpClient&()>& client,
                                                  std::string_view base_url, ApiRequest request) {
  auto answer = std::make_shared<std::promise<Result<JsonText>>>();
  std::future<Result<JsonText>> future = answer->get_future();
  send_signed_request(client, base_url, std::move(request),
                      [answer](Result<JsonText> result) { answer->set_value(std::move(result)); });
  return future;
}

std::future<Result<JsonText>> signed_request(ApiRequest request) {
  return send_signed_request(cloud_client, cloud_endpoint().base_url, std::move(request));
}

void signed_request(ApiRequest request, ApiAnswer on_answer) {
  send_signed_request(cloud_client, cloud_endpoint().base_url, std::move(request), std::move(on_answer));
}

}  // namespace tovik

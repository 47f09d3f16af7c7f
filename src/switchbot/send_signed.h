// signed_request on a given client and base URL: the seam that lets tests
// use a client with a short deadline. Everything else calls signed_request.
#pragma once

#include <functional>
#include <future>
#include <string_view>

#include "platform/http_client.h"
#include "switchbot/signed_request.h"

namespace tovik {

// client is called only for a request that the allow-list lets through.
void send_signed_request(const std::function<HttpClient&()>& client, std::string_view base_url,
                         ApiRequest request, ApiAnswer on_answer);
std::future<Result<JsonText>> send_signed_request(const std::function<HttpClient&()>& client,
                                                  std::string_view base_url, ApiRequest request);

}  // namespace tovik

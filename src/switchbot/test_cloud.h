// Shared by the client's tests: one substitute cloud per test process, with
// the client pointed at it before anything uses the client.
#pragma once

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "substitute_cloud.h"
#include "switchbot/signed_request.h"
#include "switchbot/test_endpoint.h"

namespace tovik {

inline SubstituteCloud& test_cloud() {
  static SubstituteCloud* const cloud = [] {
    auto* started = new SubstituteCloud();
    use_test_endpoint(started->base_url(), started->host_url(), started->ca_file());
    return started;
  }();
  return *cloud;
}

// A request signed with the credentials the substitute accepts.
inline ApiRequest api(std::string method, std::string path) {
  ApiRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.credentials = Credentials{test_cloud().token(), test_cloud().secret()};
  return request;
}

inline ApiRequest api(std::string method, std::string path, nlohmann::json body) {
  ApiRequest request = api(std::move(method), std::move(path));
  request.body.emplace(std::move(body));
  return request;
}

// Waits a bounded time: a request that never completes fails the test.
template <class T>
T await(std::future<T> future) {
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "no answer within 30 s";
    std::abort();
  }
  return future.get();
}

// The answer's body text read as JSON, for comparing values.
inline Result<nlohmann::json> as_json(Result<JsonText> answer) {
  if (!answer) return std::move(answer).error();
  return nlohmann::json::parse(answer.value().text);
}

inline Result<nlohmann::json> await(std::future<Result<JsonText>> future) {
  return as_json(await<Result<JsonText>>(std::move(future)));
}

}  // namespace tovik

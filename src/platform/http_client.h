// The HTTPS client facility: asynchronous requests on a pool of kept-alive
// connections, safe to use from any number of threads. One backend per
// platform (libcurl here); the SwitchBot client only sees this interface.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"

namespace tovik {

// The longest answer body a client takes. SwitchBot's longest answer is the
// device list, some 250 bytes a device, so an account with a thousand
// devices answers in about 250 KB; 4 MiB leaves room for far more, and
// bounds what a broken or hostile server can make the process hold. A
// longer answer is ended as soon as it is known to be longer.
inline constexpr std::size_t max_answer_bytes = std::size_t{4} * 1024 * 1024;

struct HttpClientSettings {
  std::string user_agent;
  std::chrono::milliseconds total_timeout{15000};  // connect to last body byte
  std::chrono::seconds idle_lifetime{120};         // an idle pooled connection is closed after this
  std::chrono::seconds keepalive_idle{30};         // TCP keep-alive probes start after this
  std::string ca_file;                             // empty: the system's public root authorities
};

struct HttpRequest {
  std::string method;  // "GET", "POST" or "HEAD" (which ends at the response head)
  std::string url;
  std::optional<std::string> body;                           // sent with POST only
  std::vector<std::pair<std::string, std::string>> headers;  // in this order, then user-agent and accept
  // Answers with one of these statuses are answered at their head, with no
  // body; a short body is still read and dropped, so that the connection
  // stays open for the next request.
  std::vector<uint16_t> unread_body_statuses;
};

struct HttpResponse {
  uint16_t status = 0;
  std::string body;  // raw bytes; empty when left unread
};

struct HttpFailure {
  bool before_head = true;  // false: the head came, reading the body failed
  bool timed_out = false;
  std::string description;  // one line, never holds a header value
  bool too_long = false;    // the body was longer than max_answer_bytes
};

using HttpOutcome = std::variant<HttpResponse, HttpFailure>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Starts the request and returns at once. on_done runs exactly once: on the
  // client's own thread (keep it short), or before send returns for a
  // request refused before anything is sent (a header value with a byte
  // outside 32..126 other than tab).
  virtual void send(HttpRequest request, std::function<void(HttpOutcome)> on_done) = 0;
};

// Builds the platform's client. Its destructor fails what is still in flight.
Result<std::unique_ptr<HttpClient>> make_http_client(HttpClientSettings settings);

// For every backend's send: the failure of a request with a header value
// that is never sent (a byte outside 32..126 other than tab), or nothing.
std::optional<HttpFailure> refused_header_value(const HttpRequest& request);

// For every backend: the failure of an answer whose body is longer than
// max_answer_bytes.
HttpFailure answer_too_long();

}  // namespace tovik

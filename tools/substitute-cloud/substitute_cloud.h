// SubstituteCloud: a test fixture that runs the project's substitute
// SwitchBot cloud (server.mjs, Node.js) as a child process on 127.0.0.1.
// Windows test programs, which run under Wine and cannot start Linux
// programs, find the server that with-substitute-cloud.sh started for them
// instead, and trust its test authority in their Wine prefix.
//
// Usage: construct one (it starts the server and waits for its address;
// throws std::runtime_error if it cannot), point the client at it with
// use_test_endpoint(cloud.base_url(), cloud.host_url(), cloud.ca_file()),
// then sign requests with cloud.token() / cloud.secret(). Between test cases
// call reset(): it forgets recorded requests, counts, queued behaviours and
// used nonces, restores the default devices and credentials, and closes the
// client's open connections. queue() makes the next non-HEAD request
// misbehave (one behaviour per request, in order); requests() and the counts
// show what arrived. The destructor stops the server; the server also exits
// by itself when this process dies. Test-only; never linked into the product.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovik {

struct ReceivedRequest {
  std::string method;
  std::string path;                                          // as sent, e.g. "/v1.1/devices"
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, names as sent
  std::string body;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// How the substitute answers one request instead of serving it.
struct CloudBehaviour {
  nlohmann::json spec;

  static CloudBehaviour envelope(int http_status, nlohmann::json envelope);  // any JSON value as body
  static CloudBehaviour raw(int http_status, std::string_view bytes);        // exact bytes as body
  static CloudBehaviour stall_before_head();                                 // never answers
  static CloudBehaviour stall_in_body(int http_status = 200);  // head and half the body, then nothing
  static CloudBehaviour drop_connection();                     // closes the connection unanswered
  // The same, on a connection that served an earlier request only: a
  // request on a new connection is served and leaves it queued.
  static CloudBehaviour drop_used_connection();
  // A well-formed envelope of exactly `bytes` bytes, its length given.
  static CloudBehaviour long_body(std::size_t bytes);
  // An envelope that never ends: filler until the client hangs up.
  static CloudBehaviour endless_body();

  // The same, for the next request to this path alone ("/v1.1/..."), so that
  // the program's own background reads cannot take it.
  CloudBehaviour for_path(std::string_view path) const;
};

class SubstituteCloud {
 public:
  SubstituteCloud();
  ~SubstituteCloud();
  SubstituteCloud(const SubstituteCloud&) = delete;
  SubstituteCloud& operator=(const SubstituteCloud&) = delete;

  const std::string& base_url() const { return base_url_; }  // "https://127.0.0.1:PORT/v1.1"
  const std::string& host_url() const { return host_url_; }  // "https://127.0.0.1:PORT/"
  // PEM of the test authority; empty on Windows, where the system trusts it.
  const std::string& ca_file() const { return ca_file_; }
  const std::string& token() const { return token_; }  // accepted until set_credentials
  const std::string& secret() const { return secret_; }

  void reset();
  // {"deviceList": [...], "infraredRemoteList": [...], "scenes": [...], "statuses": {id: {...}}}
  void set_devices(const nlohmann::json& devices);
  void set_credentials(std::string_view token, std::string_view secret);
  void set_check_signatures(bool check);  // off: unsigned requests are served too
  void set_head_status(int http_status);  // the answer to HEAD requests (default 404)
  void queue(const CloudBehaviour& behaviour);
  void clear_queue();  // forgets the behaviours not yet used

  std::vector<ReceivedRequest> requests();  // HEAD requests included
  int tls_connections();                    // TLS connections accepted since start or reset
  int head_requests();

 private:
  nlohmann::json control(const char* method, const char* route, const nlohmann::json& body = nullptr);
  nlohmann::json state();
  void take_greeting(const std::string& line);  // the server's first line
  void stop();

  int pid_ = -1;       // the server's process, where it is this process's child
  int stdin_fd_ = -1;  // its standard input, whose end stops it
  int control_port_ = 0;
  std::string base_url_;
  std::string host_url_;
  std::string ca_file_;
  std::string token_;
  std::string secret_;
};

}  // namespace tovik

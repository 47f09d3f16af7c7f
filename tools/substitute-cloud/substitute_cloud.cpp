// The fixture's half that is the same everywhere: the behaviours, the
// server's greeting, and the control API's calls and answers. How the server
// is started and how the control API is reached is each platform's own
// (substitute_cloud_posix.cpp, substitute_cloud_win32.cpp).
#include "substitute_cloud.h"

#include <algorithm>

#include "switchbot/base64.h"

namespace tovik {
namespace {

// Turns each fixture call into a JSON request to the server's control API, and the JSON answers
// back into C++ values. The CloudBehaviour factories only build a spec, and nothing reaches the
// server until queue() posts it. take_greeting must run before the first control call, because it
// stores the control port along with the addresses and credentials. Traffic is recorded by the
// server, so requests() and both counts fetch a new snapshot through state() on each call.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Base64 lets a body hold NULs or invalid UTF-8, which a JSON string cannot carry as they are:
// dump() throws on invalid UTF-8.
std::string encoded(std::string_view bytes) {
  return base64({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // The four-iterator form also compares lengths, so "sign" does not match "signature". lower
    // folds ASCII letters only.
    if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                   [](char a, char b) { return lower(a) == lower(b); })) {
      return value;
    }
  }
  return std::nullopt;
}

CloudBehaviour CloudBehaviour::envelope(int http_status, nlohmann::json envelope) {
  return {{{"type", "envelope"}, {"status", http_status}, {"envelope", std::move(envelope)}}};
}
CloudBehaviour CloudBehaviour::raw(int http_status, std::string_view bytes) {
  return {{{"type", "raw"}, {"status", http_status}, {"bodyBase64", encoded(bytes)}}};
}
// The outer braces fill spec and the next pair holds a list of key and value pairs, so this
// becomes the object {"type": "stall-head"}.
CloudBehaviour CloudBehaviour::stall_before_head() { return {{{"type", "stall-head"}}}; }
CloudBehaviour CloudBehaviour::stall_in_body(int http_status) {
  return {{{"type", "stall-body"}, {"status", http_status}}};
}
CloudBehaviour CloudBehaviour::drop_connection() { return {{{"type", "drop"}}}; }
CloudBehaviour CloudBehaviour::drop_used_connection() { return {{{"type", "drop-used"}}}; }
CloudBehaviour CloudBehaviour::long_body(std::size_t bytes) {
  return {{{"type", "long-body"}, {"status", 200}, {"bytes", bytes}}};
}
CloudBehaviour CloudBehaviour::endless_body() { return {{{"type", "endless-body"}, {"status", 200}}}; }

CloudBehaviour CloudBehaviour::for_path(std::string_view path) const {
  // Works on a copy, so the original stays unaimed and can still be queued. Aiming twice keeps the
  // last path.
  CloudBehaviour aimed = *this;
  aimed.spec["path"] = path;
  return aimed;
}

void SubstituteCloud::take_greeting(const std::string& line) {
  nlohmann::json hello = nlohmann::json::parse(line);
  std::string root = "https://127.0.0.1:" + std::to_string(hello.at("port").get<int>());
  base_url_ = root + "/v1.1";
  host_url_ = root + "/";
  control_port_ = hello.at("controlPort").get<int>();
  ca_file_ = hello.at("caFile").get<std::string>();
  token_ = hello.at("token").get<std::string>();
  secret_ = hello.at("secret").get<std::string>();
}

nlohmann::json SubstituteCloud::state() { return control("GET", "/state"); }

void SubstituteCloud::reset() { control("POST", "/reset", nlohmann::json::object()); }
void SubstituteCloud::set_devices(const nlohmann::json& devices) { control("PUT", "/devices", devices); }
void SubstituteCloud::set_credentials(std::string_view token, std::string_view secret) {
  control("PUT", "/credentials", {{"token", token}, {"secret", secret}});
}
void SubstituteCloud::set_check_signatures(bool check) {
  control("PUT", "/options", {{"checkSignatures", check}});
}
void SubstituteCloud::set_head_status(int http_status) {
  control("PUT", "/options", {{"headStatus", http_status}});
}
void SubstituteCloud::queue(const CloudBehaviour& behaviour) {
  control("POST", "/behaviours", behaviour.spec);
}

void SubstituteCloud::clear_queue() { control("DELETE", "/behaviours"); }

std::vector<ReceivedRequest> SubstituteCloud::requests() {
  std::vector<ReceivedRequest> out;
  // Named so that it outlives the loop, which holds references into it.
  nlohmann::json now = state();
  for (const auto& r : now.at("requests")) {
    ReceivedRequest request{r.at("method"), r.at("path"), {}, r.at("body")};
    // Each header is a [name, value] array. Order and repeated names are kept, as header() returns
    // the first match.
    for (const auto& h : r.at("headers")) request.headers.emplace_back(h.at(0), h.at(1));
    out.push_back(std::move(request));
  }
  return out;
}

int SubstituteCloud::tls_connections() { return state().at("tlsConnections").get<int>(); }
int SubstituteCloud::head_requests() { return state().at("headRequests").get<int>(); }

}  // namespace tovik

#include "substitute_cloud.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tovik {
namespace {

std::string base64(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 2]);
    out.push_back(alphabet[(chunk >> 18) & 63]);
    out.push_back(alphabet[(chunk >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? alphabet[chunk & 63] : '=');
  }
  return out;
}

// The server's first line on stdout, waiting at most 30 s in all.
std::string read_first_line(int fd) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (line.find('\n') == std::string::npos) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      throw std::runtime_error("substitute cloud did not start in time");
    }
    char buffer[512];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("substitute cloud exited before it started");
    line.append(buffer, static_cast<std::size_t>(got));
  }
  return line.substr(0, line.find('\n'));
}

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
  }
  return std::nullopt;
}

CloudBehaviour CloudBehaviour::envelope(int http_status, nlohmann::json envelope) {
  return {{{"type", "envelope"}, {"status", http_status}, {"envelope", std::move(envelope)}}};
}
CloudBehaviour CloudBehaviour::raw(int http_status, std::string_view bytes) {
  return {{{"type", "raw"}, {"status", http_status}, {"bodyBase64", base64(bytes)}}};
}
CloudBehaviour CloudBehaviour::stall_before_head() { return {{{"type", "stall-head"}}}; }
CloudBehaviour CloudBehaviour::stall_in_body(int http_status) {
  return {{{"type", "stall-body"}, {"status", http_status}}};
}
CloudBehaviour CloudBehaviour::drop_connection() { return {{{"type", "drop"}}}; }

SubstituteCloud::SubstituteCloud() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int to_child[2];
  int from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  std::string script = TOVIK_SUBSTITUTE_CLOUD_SCRIPT;
  char* argv[] = {const_cast<char*>("node"), script.data(), nullptr};
  int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  stdin_fd_ = to_child[1];
  if (spawned != 0) {
    close(from_child[0]);
    close(stdin_fd_);
    throw std::runtime_error("could not start node for the substitute cloud");
  }
  std::string line;
  try {
    line = read_first_line(from_child[0]);
  } catch (...) {
    close(from_child[0]);
    stop();
    throw;
  }
  close(from_child[0]);
  nlohmann::json hello = nlohmann::json::parse(line);
  std::string root = "https://127.0.0.1:" + std::to_string(hello.at("port").get<int>());
  base_url_ = root + "/v1.1";
  host_url_ = root + "/";
  control_url_ = "http://127.0.0.1:" + std::to_string(hello.at("controlPort").get<int>());
  ca_file_ = hello.at("caFile").get<std::string>();
  token_ = hello.at("token").get<std::string>();
  secret_ = hello.at("secret").get<std::string>();
}

SubstituteCloud::~SubstituteCloud() { stop(); }

void SubstituteCloud::stop() {
  if (stdin_fd_ >= 0) close(stdin_fd_);  // the server exits when its stdin closes
  stdin_fd_ = -1;
  if (pid_ <= 0) return;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

nlohmann::json SubstituteCloud::control(const char* method, const char* route, const nlohmann::json& body) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) throw std::runtime_error("curl_easy_init failed");
  std::string url = control_url_ + route;
  std::string sent = body.dump();
  std::string received;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, sent.c_str());
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  CURLcode code = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  if (code != CURLE_OK || status != 200) {
    throw std::runtime_error(std::string("substitute cloud control ") + method + " " + route +
                             " failed: " + (code != CURLE_OK ? curl_easy_strerror(code) : received));
  }
  return nlohmann::json::parse(received);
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

std::vector<ReceivedRequest> SubstituteCloud::requests() {
  std::vector<ReceivedRequest> out;
  nlohmann::json now = state();
  for (const auto& r : now.at("requests")) {
    ReceivedRequest request{r.at("method"), r.at("path"), {}, r.at("body")};
    for (const auto& h : r.at("headers")) request.headers.emplace_back(h.at(0), h.at(1));
    out.push_back(std::move(request));
  }
  return out;
}

int SubstituteCloud::tls_connections() { return state().at("tlsConnections").get<int>(); }
int SubstituteCloud::head_requests() { return state().at("headRequests").get<int>(); }

}  // namespace tovik

// The fixture on Linux: the server is this process's child, and the control
// API is reached with libcurl.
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

// Runs the server as a node child joined by two pipes: one is held open as the child's stdin for
// as long as it should live, the other is read for the greeting line and then closed. Once the
// greeting has supplied the control port, each control() call makes one plain HTTP request on its
// own libcurl handle and throws unless it gets a 200. stop() closes the stdin pipe first and kills
// the child only if that does not end it.
extern char** environ;

namespace tovik {
namespace {

// The server's first line on stdout, waiting at most 30 s in all.
std::string read_first_line(int fd) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (line.find('\n') == std::string::npos) {
    // Worked out again each round, so a line arriving in pieces cannot stretch the limit: after 12
    // s, poll gets at most 18000 ms.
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

// libcurl may call this several times for one body, and treats a return other than the size it
// passed as a write error.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

SubstituteCloud::SubstituteCloud() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int to_child[2];
  int from_child[2];
  // O_CLOEXEC keeps the original pipe ends out of the child, while the dup2 copies survive exec. A
  // child that inherited the write end of its own stdin would never see it close.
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
  // While this process held the write end, read would not report end of file if node died early.
  close(from_child[1]);
  stdin_fd_ = to_child[1];
  // posix_spawnp returns the error number itself. The destructor does not run when a constructor
  // throws, so the failure paths clean up by hand.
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
  take_greeting(line);
}

SubstituteCloud::~SubstituteCloud() { stop(); }

void SubstituteCloud::stop() {
  if (stdin_fd_ >= 0) close(stdin_fd_);  // the server exits when its stdin closes
  stdin_fd_ = -1;
  if (pid_ <= 0) return;
  // Up to 100 polls 50 ms apart, about 5 s, before the kill.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  // Reaps the killed child so that no zombie stays behind.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

nlohmann::json SubstituteCloud::control(const char* method, const char* route, const nlohmann::json& body) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) throw std::runtime_error("curl_easy_init failed");
  std::string url = "http://127.0.0.1:" + std::to_string(control_port_) + route;
  std::string sent = body.dump();
  std::string received;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
  // libcurl does not copy this text, so sent must live until the transfer ends. Calls without a
  // body, GET included, send the text "null".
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

}  // namespace tovik

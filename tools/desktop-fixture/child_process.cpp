#include "desktop-fixture/child_process.h"

#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace tovik::testing {

bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
  }
  return true;
}

void iterate_for(std::chrono::milliseconds duration) {
  iterate_until([] { return false; }, duration);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  gchar** envp = g_get_environ();
  for (const auto& entry : env) {
    auto equals = entry.find('=');
    envp = g_environ_setenv(envp, entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), TRUE);
  }
  int stdout_fd = -1;
  GError* error = nullptr;
  gboolean started = g_spawn_async_with_pipes(
      nullptr, args.data(), envp, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
      nullptr, &pid_, &stdin_fd_, &stdout_fd, nullptr, &error);
  g_strfreev(envp);
  if (!started) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start " + argv.at(0) + ": " + message);
  }
  stdout_ = g_data_input_stream_new(g_unix_input_stream_new(stdout_fd, TRUE));
  g_object_unref(g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stdout_)));  // held by stdout_
  cancel_ = g_cancellable_new();
  read_next();
}

ChildProcess::~ChildProcess() {
  stop();
  g_cancellable_cancel(cancel_);
  // The cancelled read still reports back; let it, so it finds us alive.
  iterate_until([this] { return output_ended_; }, 2s);
  g_object_unref(cancel_);
  g_object_unref(stdout_);
  if (stdin_fd_ >= 0) close(stdin_fd_);
}

void ChildProcess::read_next() {
  g_data_input_stream_read_line_async(
      stdout_, G_PRIORITY_DEFAULT, cancel_,
      [](GObject* source, GAsyncResult* result, gpointer self) {
        auto* child = static_cast<ChildProcess*>(self);
        gsize length = 0;
        char* line =
            g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
        if (line == nullptr) {
          child->output_ended_ = true;
          return;
        }
        child->lines_.emplace_back(line, length);
        g_free(line);
        child->read_next();
      },
      this);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  iterate_until([this] { return !lines_.empty() || output_ended_; }, timeout);
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

std::optional<std::string> ChildProcess::read_line_starting(const std::string& prefix,
                                                            std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto line = read_line(std::max(left, 0ms));
    if (!line || line->starts_with(prefix)) return line;
  }
}

void ChildProcess::write_line(const std::string& line) {
  std::string data = line + "\n";
  const char* at = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t written = write(stdin_fd_, at, left);
    if (written <= 0) return;  // the child has gone; its reader sees the end
    at += written;
    left -= static_cast<std::size_t>(written);
  }
}

std::optional<int> ChildProcess::reap() {
  if (exit_status_ || pid_ <= 0) return exit_status_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return exit_status_;
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
  iterate_until([this] { return reap().has_value(); }, timeout);
  return reap();
}

void ChildProcess::stop() {
  if (pid_ <= 0 || reap()) return;
  kill(pid_, SIGTERM);
  if (!wait_exit(2s)) {
    kill(pid_, SIGKILL);
    wait_exit(5s);
  }
}

namespace {

// A session bus like the standard one, less its service directories.
std::string write_bus_config() {
  char path[] = "/tmp/tovik-bus-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) throw std::runtime_error("cannot create the bus configuration");
  static constexpr char config[] =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <listen>unix:tmpdir=/tmp</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "</busconfig>\n";
  bool written = ::write(fd, config, sizeof config - 1) == static_cast<ssize_t>(sizeof config - 1);
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write the bus configuration");
  return path;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus()
    : config_(write_bus_config()),
      daemon_({"dbus-daemon", "--config-file=" + config_, "--nofork", "--nopidfile", "--print-address=1"}) {
  if (auto line = daemon_.read_line(10s)) {
    address_ = *line;
    g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
  }
}

PrivateSessionBus::~PrivateSessionBus() {
  ::unlink(config_.c_str());
  if (!ok()) return;
  if (GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    g_object_unref(connection);
  }
}

PrivateDisplay::PrivateDisplay()
    : server_({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}) {
  if (auto line = server_.read_line(10s)) {
    display_ = ":" + *line;
    g_setenv("DISPLAY", display_.c_str(), TRUE);
  }
}

}  // namespace tovik::testing

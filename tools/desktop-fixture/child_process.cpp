/*
 * Starts a child process with piped standard input and output and lets a test wait on it with time
 * limits. Each asynchronous read queues one line and starts the next, so lines arrive only while
 * the default main context runs, which the timed waits do through `iterate_until`. The queue is
 * shared between the process object and the read in flight. The exit status is collected by
 * polling with `waitpid` and then kept, so waiting and stopping can follow each other in either
 * order.
 */
#include "desktop-fixture/child_process.h"

#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>

namespace tovik::testing {

// Tests `done` before the deadline, so even a zero timeout checks the state once. The iteration
// doesn't block, and the 5 ms sleep comes only when no event was dispatched, so a burst of events
// is handled without pauses.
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

struct ChildProcess::Output {
  GDataInputStream* stream = nullptr;
  GCancellable* cancel = g_cancellable_new();
  std::deque<std::string> lines;
  bool ended = false;

  explicit Output(int fd) : stream(g_data_input_stream_new(g_unix_input_stream_new(fd, TRUE))) {
    g_object_unref(g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream)));  // held by stream
  }
  ~Output() {
    g_object_unref(cancel);
    g_object_unref(stream);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Reads the next line; the read holds the output until it reports back.
  static void read_next(const std::shared_ptr<Output>& output) {
    g_data_input_stream_read_line_async(
        output->stream, G_PRIORITY_DEFAULT, output->cancel,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // Takes back the heap-allocated pointer, so it is freed on both paths below. `read_next`
          // makes its own copy before this one goes, which keeps the output alive from one read to
          // the next.
          std::unique_ptr<std::shared_ptr<Output>> held(static_cast<std::shared_ptr<Output>*>(data));
          Output& self = **held;
          gsize length = 0;
          char* line =
              g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
          // Null stands for the end of the output, a failed read or a cancelled one, and each ends
          // the chain. An empty line is not null and is queued as "".
          if (line == nullptr) {
            self.ended = true;
            return;
          }
          self.lines.emplace_back(line, length);
          g_free(line);
          read_next(*held);
        },
        new std::shared_ptr<Output>(output));
  }
};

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
  // A test that is killed (at its time limit, say) takes what it started
  // with it.
  GSpawnChildSetupFunc end_with_parent = [](gpointer) { ::prctl(PR_SET_PDEATHSIG, SIGTERM); };
  // `G_SPAWN_DO_NOT_REAP_CHILD` leaves the exit status for `reap` to collect.
  gboolean started = g_spawn_async_with_pipes(
      nullptr, args.data(), envp, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
      end_with_parent, nullptr, &pid_, &stdin_fd_, &stdout_fd, nullptr, &error);
  g_strfreev(envp);
  if (!started) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start " + argv.at(0) + ": " + message);
  }
  output_ = std::make_shared<Output>(stdout_fd);
  Output::read_next(output_);
}

ChildProcess::~ChildProcess() {
  stop();
  g_cancellable_cancel(output_->cancel);
  close_stdin();
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  // Lines queued before the output ended are still handed out, one per call; nullopt comes only
  // once the queue is empty.
  iterate_until([this] { return !output_->lines.empty() || output_->ended; }, timeout);
  if (output_->lines.empty()) return std::nullopt;
  std::string line = std::move(output_->lines.front());
  output_->lines.pop_front();
  return line;
}

std::optional<std::string> ChildProcess::read_line_starting(const std::string& prefix,
                                                            std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Once the time is up the limit is zero, not negative, and lines already queued are still
    // searched. Lines that don't match are dropped for later reads too.
    auto line = read_line(std::max(left, 0ms));
    if (!line || line->starts_with(prefix)) return line;
  }
}

void ChildProcess::close_stdin() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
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
  // After the child is reaped its PID may be given to another process, so a stored status is
  // returned without waiting again.
  if (exit_status_ || pid_ <= 0) return exit_status_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // An exit with code 3 gives 3, an end by SIGTERM gives -1.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    dumped_core_ = WIFSIGNALED(status) && WCOREDUMP(status);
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
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!reap() && std::chrono::steady_clock::now() < deadline) g_usleep(5000);
  if (!reap()) {
    kill(pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) exit_status_ = -1;
  }
}

}  // namespace tovik::testing

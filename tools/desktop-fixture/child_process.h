// Helpers for tests that drive real desktop processes: a child process whose
// output is read line by line with a time limit, and waiting for a state.
// Waiting always runs the calling thread's GLib main context, so a test that
// hosts GTK or D-Bus objects keeps answering while it waits. Every process
// started here is stopped by its PID.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::testing {

using namespace std::chrono_literals;

// How long a test waits for a state unless it says otherwise. A wait ends as
// soon as the state holds, so the bound is set for a machine so busy that a
// process waits seconds for its turn, well short of ctest's time limits.
inline constexpr std::chrono::milliseconds patience = 60s;

class ChildProcess {
 public:
  // Starts argv[0] (looked up in PATH) with this process's environment plus
  // `env` ("NAME=value" entries, replacing same-named ones).
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  // Stops the process if it still runs. Neither this nor stop() runs the
  // main context: a test may have lost its display by then, which GTK would
  // find there.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of standard output, without its end; nullopt when the
  // time is up or the output has ended.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = patience);
  // Reads lines until one starts with `prefix` and returns it.
  std::optional<std::string> read_line_starting(const std::string& prefix,
                                                std::chrono::milliseconds timeout = patience);
  void write_line(const std::string& line);
  // Ends the process's standard input.
  void close_stdin();
  // The exit status once the process has ended by itself (-1: a signal
  // ended it); nullopt when it still runs when the time is up.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = patience);
  // SIGTERM, then SIGKILL after two seconds; waits for the end.
  void stop();
  // Once the process has ended: whether the system dumped its core, to a
  // file or to the collector that core_pattern names.
  bool dumped_core() const { return dumped_core_; }

 private:
  // What has been read of the standard output. The reads in flight share
  // it, so that one finishing after the process object is gone is harmless.
  struct Output;

  std::optional<int> reap();

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  std::shared_ptr<Output> output_;
  std::optional<int> exit_status_;
  bool dumped_core_ = false;
};

// Runs the default main context until `done` holds or the time is up.
bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = patience);
void iterate_for(std::chrono::milliseconds duration);

}  // namespace tovik::testing

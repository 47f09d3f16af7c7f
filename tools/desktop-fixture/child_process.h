// Helpers for tests that drive real desktop processes: a child process whose
// output is read line by line with a time limit, a private D-Bus session bus
// and a private X display. Waiting always runs the calling thread's GLib main
// context, so a test that hosts GTK or D-Bus objects keeps answering while
// it waits. Every process started here is stopped by its PID.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GDataInputStream GDataInputStream;
typedef struct _GCancellable GCancellable;

namespace tovik::testing {

using namespace std::chrono_literals;

class ChildProcess {
 public:
  // Starts argv[0] (looked up in PATH) with this process's environment plus
  // `env` ("NAME=value" entries, replacing same-named ones).
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~ChildProcess();  // stops the process if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of standard output, without its end; nullopt when the
  // time is up or the output has ended.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = 10s);
  // Reads lines until one starts with `prefix` and returns it.
  std::optional<std::string> read_line_starting(const std::string& prefix,
                                                std::chrono::milliseconds timeout = 10s);
  void write_line(const std::string& line);
  // The exit status once the process has ended by itself (-1: a signal
  // ended it); nullopt when it still runs when the time is up.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = 10s);
  // SIGTERM, then SIGKILL after two seconds; waits for the end.
  void stop();

 private:
  void read_next();
  std::optional<int> reap();

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  GDataInputStream* stdout_ = nullptr;
  GCancellable* cancel_ = nullptr;
  std::deque<std::string> lines_;
  bool output_ended_ = false;
  std::optional<int> exit_status_;
};

// Runs the default main context until `done` holds or the time is up.
bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
void iterate_for(std::chrono::milliseconds duration);

// A dbus-daemon of its own, named in DBUS_SESSION_BUS_ADDRESS of this process
// (and so of the processes it starts) while it lives. Make it before anything
// connects to the session bus: GLib keeps its first connection. It starts no
// service on demand: a keyring daemon started that way beside the test
// desktop's own never answers, and holds every caller for D-Bus's 25 s.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  // GLib ends the process when its session bus closes; here the bus going
  // away is expected, so that is turned off first.
  ~PrivateSessionBus();
  bool ok() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  std::string config_;  // the daemon's configuration file, removed with it
  ChildProcess daemon_;
  std::string address_;
};

// An Xvfb server of its own on a free display, named in DISPLAY of this
// process while it lives. Make it before GTK opens the display.
class PrivateDisplay {
 public:
  PrivateDisplay();
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  ChildProcess server_;
  std::string display_;
};

}  // namespace tovik::testing

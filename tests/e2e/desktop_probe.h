// Helpers for the whole-program tests: the program started as a child
// process with storage folders of its own and the substitute cloud, what X
// says about its windows, and a loopback listener that counts the
// connections it is offered.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop-fixture/child_process.h"
#include "substitute_cloud.h"

namespace tovik::testing {

// A temporary home for the program's storage and autostart folders, in
// which a stand-in web browser is the default for http and https addresses:
// it records each address it is asked to open, so that no test starts the
// system's browser.
class ScratchHome {
 public:
  ScratchHome();
  ~ScratchHome();
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;
  // XDG_DATA_HOME, XDG_CACHE_HOME and XDG_CONFIG_HOME under it.
  std::vector<std::string> environment() const;
  // The addresses the stand-in browser was asked to open, sorted.
  std::vector<std::string> opened_addresses() const;
  std::filesystem::path config_home() const { return root_ / "config"; }

 private:
  std::filesystem::path root_;
};

// A copy of the real page files (TOVIK_PAGE_DIST) with test scripts added to
// the page as modules, for the probe's TOVIK_PROBE_PAGE_DIR; removed with it.
class PageFolder {
 public:
  explicit PageFolder(const std::vector<std::filesystem::path>& scripts);
  ~PageFolder();
  PageFolder(const PageFolder&) = delete;
  PageFolder& operator=(const PageFolder&) = delete;
  std::string path() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

// The program's storage in `home`, its SwitchBot client pointed at `cloud`.
std::vector<std::string> program_environment(const ScratchHome& home, const SubstituteCloud& cloud);

struct XWindow {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
  std::string net_wm_state;  // xprop's text of _NET_WM_STATE
};

// The program's popup window "Tovik" (mapped or not), if any.
std::optional<XWindow> program_window(pid_t pid);
// The id of the window that has the keyboard focus, as XWindow::id gives it.
std::string focused_window();
// Runs a command line and returns its standard output.
std::string command_output(const std::string& command);

// Listens on 127.0.0.1 on a free port and counts accepted connections.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  int port() const { return port_; }
  int connections() const { return connections_.load(); }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tovik::testing

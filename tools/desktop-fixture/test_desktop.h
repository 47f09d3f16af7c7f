// A desktop of the test's own: a D-Bus session bus and, as asked, an X
// display (Xvfb, which picks a free display number itself), a window manager
// (openbox) and an unlocked GNOME Keyring whose files live in a scratch
// folder. While it lives it is named in DISPLAY and DBUS_SESSION_BUS_ADDRESS
// of this process, so that GTK, libsecret and every process started meanwhile
// use it, never the desktop the test was started from: a test cannot draw on
// a developer's screen, take its keyboard focus or reach its keyring. Every
// process it starts is stopped by its PID.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "desktop-fixture/child_process.h"

namespace tovik::testing {

class TestDesktop {
 public:
  struct Options {
    bool display = true;
    bool window_manager = true;  // needs the display
    bool keyring = false;
  };

  // The screen of every test display, without panels.
  static constexpr int screen_width = 1920;
  static constexpr int screen_height = 1080;

  explicit TestDesktop(Options options);
  ~TestDesktop();
  TestDesktop(const TestDesktop&) = delete;
  TestDesktop& operator=(const TestDesktop&) = delete;

  // Empty when every part asked for has started; else what did not.
  const std::string& failure() const { return failure_; }
  bool ok() const { return failure_.empty(); }

  // What became of the display server, for a test that could not open it.
  std::string display_state();

  // Locks the keyring's default collection, as the user or an idle timeout
  // would, and waits until the keyring reports it locked.
  bool lock_keyring();
  // Unlocks it again with its password, as the user would, without a prompt.
  bool unlock_keyring();

 private:
  void start_bus();
  void start_display();
  void start_window_manager();
  void start_keyring();
  std::vector<std::string> scratch_environment() const;

  std::filesystem::path scratch_;
  std::string bus_address_;
  std::string display_name_;
  std::optional<std::string> old_display_;
  std::optional<std::string> old_bus_address_;
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> display_;
  std::unique_ptr<ChildProcess> window_manager_;
  std::unique_ptr<ChildProcess> keyring_;
  std::string failure_;
};

}  // namespace tovik::testing

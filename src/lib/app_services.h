// What the commands need of the running application shell. The GTK and
// Win32 shells implement it; tests use a double.
#pragma once

#include <memory>
#include <string_view>

namespace tovik {

// A menu item whose text can be changed in place (the tray's "quit" item).
class MenuItem {
 public:
  virtual ~MenuItem() = default;
  // False when the shell could not set the text; callers drop it.
  virtual bool set_text(std::string_view text) = 0;
};

// Registered by setup_tray so that label_tray can relabel the quit item.
struct TrayLabels {
  std::shared_ptr<MenuItem> quit_item;
};

class AppServices {
 public:
  virtual ~AppServices() = default;
  // Null until setup_tray has registered the tray's labels.
  virtual TrayLabels* tray_labels() = 0;
  // Queues the end of the event loop with this exit code. False when the
  // loop is already gone; the caller then ends the process itself with
  // exit_now.
  virtual bool request_exit(int code) = 0;
  // Runs the shell's clean-up and ends the process at once.
  [[noreturn]] virtual void exit_now(int code) = 0;
};

}  // namespace tovik

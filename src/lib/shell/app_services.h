// What the portable code needs of the running application shell: the window
// operations, the registered tray labels and the exit request. The GTK and
// Win32 shells implement it; tests use a double.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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

// Physical pixels.
struct WorkArea {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct MonitorInfo {
  WorkArea work_area;
  double scale_factor = 1.0;  // physical / logical pixels
};

// Window operations, made on the UI thread and in effect when they return.
// Each reports failure; callers here drop failures.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::optional<bool> is_visible() = 0;      // nullopt: the query failed
  virtual std::optional<double> scale_factor() = 0;  // nullopt: the query failed
  // The monitor whose area contains the point (physical pixels); nullopt when
  // none does (no nearest monitor is taken) or the query failed.
  virtual std::optional<MonitorInfo> monitor_at(int32_t x, int32_t y) = 0;
  virtual bool set_size(uint32_t width, uint32_t height) = 0;
  virtual bool set_position(int32_t x, int32_t y) = 0;
  virtual bool show() = 0;
  virtual bool hide() = 0;
  virtual bool set_focus() = 0;
};

enum class WindowEventKind {
  focus_changed,
  moved,
  resized,
  close_requested,
  destroyed,
  scale_factor_changed,
  files_dropped,
  theme_changed,
};

struct WindowEvent {
  WindowEventKind kind;
  bool focused = false;  // for focus_changed: whether the window now has the focus
};

class AppServices {
 public:
  virtual ~AppServices() = default;
  // The web-view window with this label, or null.
  virtual Window* window(std::string_view label) = 0;
  // The first registration stands; later ones are discarded.
  virtual void register_tray_labels(TrayLabels labels) = 0;
  // Null until setup_tray has registered the tray's labels.
  virtual TrayLabels* tray_labels() = 0;
  // Queues the end of the event loop with this exit code. False when the
  // loop is already gone; the caller then ends the process with exit_now.
  virtual bool request_exit(int code) = 0;
  // Runs the shell's clean-up and ends the process at once.
  [[noreturn]] virtual void exit_now(int code) = 0;
};

}  // namespace tovik

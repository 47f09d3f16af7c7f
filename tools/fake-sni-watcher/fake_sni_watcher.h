// Drives the fake-sni-watcher tool from a C++ test: starts it on the current
// session bus and speaks its line protocol (see main.cpp). Each call waits
// for the answer while running the default GLib main context, so the tray
// item may live in the test's own process.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop-fixture/child_process.h"

namespace tovik::testing {

struct MenuEntry {
  int id = 0;  // the dbusmenu id, for click()
  std::string label;
};

struct IconPixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;  // A R G B per pixel
};

class FakeSniWatcher {
 public:
  enum class Mode { accept_items, refuse_items };
  explicit FakeSniWatcher(Mode mode = Mode::accept_items);
  // True once the tool owns the watcher name.
  bool ready() const { return ready_; }
  // Waits for an item's registration; its "NAME PATH".
  std::optional<std::string> wait_registered(std::chrono::milliseconds timeout = patience);
  // Each false or nullopt answer is an "error" line or a silent tool.
  bool activate(int x, int y) { return ok("activate " + std::to_string(x) + " " + std::to_string(y)); }
  bool secondary_activate(int x, int y);
  bool context_menu(int x, int y);
  std::optional<std::string> property(const std::string& name);  // GVariant text
  // What a host reads to show the item: Id, Category, Status, ToolTip and
  // ItemIsMenu, as GVariant text. A property that cannot be read is left out.
  std::map<std::string, std::string> shown_properties();
  std::optional<IconPixmap> icon();  // an empty pixmap when the item has none
  std::optional<std::vector<MenuEntry>> menu();
  // The labels of the menu's items once they are `expected`, or the last
  // ones read when the time is up. An item exports its menu after it
  // registers, and a new label reaches the host a moment after it is set.
  std::vector<std::string> wait_menu_labels(const std::vector<std::string>& expected,
                                            std::chrono::milliseconds timeout = patience);
  bool click(int id) { return ok("click " + std::to_string(id)); }
  ChildProcess& process() { return process_; }

 private:
  std::optional<std::string> ask(const std::string& command, const std::string& answer_word);
  bool ok(const std::string& command) { return ask(command, "ok").has_value(); }

  ChildProcess process_;
  bool ready_ = false;
};

}  // namespace tovik::testing

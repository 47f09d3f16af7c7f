// A person at the program's popup, for whole-program tests: every step is a
// real pointer or keyboard event sent through the X server (xdotool), on
// the place where the page shows the element. What is on screen is read
// through the test flavour's script console (a script run in the web view),
// which only looks and never acts.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop-fixture/child_process.h"

namespace tovik::testing {

// Script expressions for PageUser::click and read: the first element that
// matches `selector`, is on show and enabled, and whose trimmed text is
// `text` when one is given; the same inside the device card named `card`.
std::string element(const std::string& selector, const std::string& text = {});
std::string in_card(const std::string& card, const std::string& selector);

class PageUser {
 public:
  // `program` is the test flavour of tovik, its standard input and output
  // connected to the test.
  explicit PageUser(ChildProcess& program) : program_(program) {}

  // The value of a script expression in the page; nullopt when it throws or
  // does not answer.
  std::optional<nlohmann::json> read(const std::string& expression);
  // Waits until the expression's value is truthy.
  bool wait_for(const std::string& expression, std::chrono::milliseconds timeout = 30s);
  // The text of the first element that matches, or empty.
  std::string text(const std::string& selector);

  // Points at the element that the script expression `target` gives,
  // once it is there and enabled, scrolling it into view with the wheel,
  // and clicks it with the left button. False when it does not come within
  // the time or the popup is not on screen.
  bool click(const std::string& target, std::chrono::milliseconds timeout = 30s);
  // Presses a key such as "Escape" or "Down" in the window that has the
  // keyboard focus.
  static void key(const std::string& keys);
  // Puts text on the clipboard and pastes it with Ctrl+V; the caller's
  // thread must run the GLib main context meanwhile (every wait here does).
  void paste(const std::string& text);

 private:
  ChildProcess& program_;
};

}  // namespace tovik::testing

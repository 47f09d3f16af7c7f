// One TestDesktop for a whole test process, started before its first test
// and stopped after its last. GLib keeps its first session bus connection for
// the life of the process, so a process has one desktop; ctest runs each test
// case in a process of its own, so each case gets a fresh one. A desktop that
// cannot start ends the process with a failure at once: GoogleTest would
// report its tests as skipped, which ctest counts as no failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "desktop-fixture/test_desktop.h"

namespace tovik::testing {

class DesktopEnvironment : public ::testing::Environment {
 public:
  // `after_start` runs once the desktop stands and says whether it could do
  // its part.
  DesktopEnvironment(TestDesktop::Options options, std::function<bool()> after_start)
      : options_(options), after_start_(std::move(after_start)) {}

  // Rarely, on a loaded machine, a part of the desktop does not come up in
  // time, or a display that has answered a client still turns the test's
  // own start away (each seen once under load, never alone): the
  // desktop is started afresh, up to three times, and each failure is told
  // with its cause or with what became of the display.
  void SetUp() override {
    for (int attempt = 1;; ++attempt) {
      desktop_ = std::make_unique<TestDesktop>(options_);
      std::string why;
      if (!desktop_->ok()) {
        why = "no test desktop: " + desktop_->failure();
      } else if (!after_start_ || after_start_()) {
        return;
      } else {
        why = "the test's own start on its desktop failed; " + desktop_->display_state();
      }
      if (attempt == 3) fail(why);
      std::fprintf(stderr, "%s: starting a new desktop\n", why.c_str());
      desktop_.reset();
    }
  }
  void TearDown() override { desktop_.reset(); }

  TestDesktop& desktop() { return *desktop_; }

 private:
  [[noreturn]] void fail(const std::string& why) {
    ADD_FAILURE() << why;
    desktop_.reset();
    std::exit(EXIT_FAILURE);
  }

  TestDesktop::Options options_;
  std::function<bool()> after_start_;
  std::unique_ptr<TestDesktop> desktop_;
};

// Registers the process's desktop; call it once, at namespace scope:
//   DesktopEnvironment& desktop = use_test_desktop({.display = false, .keyring = true});
inline DesktopEnvironment& use_test_desktop(TestDesktop::Options options,
                                            std::function<bool()> after_start = {}) {
  auto* environment = new DesktopEnvironment(options, std::move(after_start));
  ::testing::AddGlobalTestEnvironment(environment);  // gtest owns it from here
  return *environment;
}

}  // namespace tovik::testing

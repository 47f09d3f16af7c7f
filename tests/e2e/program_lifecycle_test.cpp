// How the whole program starts and ends, and how its popup lives in
// between: it ends with exit code 0 however busy it is, it refuses to run
// with no tray to show its icon, its popup survives a close request, and the
// popup carries the program's icon.
#include <gtest/gtest.h>

#include <string>

#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "substitute_cloud.h"

namespace tovik::testing {
namespace {

using namespace std::chrono_literals;

constexpr int click_x = 1700, click_y = 1070;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.ok());
    ASSERT_TRUE(watcher_.ready());
  }

  std::unique_ptr<ChildProcess> start(const std::string& program, std::vector<std::string> extra = {}) {
    std::vector<std::string> env = program_environment(home_, cloud_);
    env.insert(env.end(), extra.begin(), extra.end());
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{program}, env);
    registered_ = watcher_.wait_registered(20s).has_value();
    return child;
  }

  bool wait_viewable(pid_t pid, bool viewable) {
    return iterate_until(
        [&] {
          std::optional<XWindow> window = program_window(pid);
          return window && window->viewable == viewable;
        },
        10s);
  }

  PrivateSessionBus bus_;  // before anything connects to the session bus
  FakeSniWatcher watcher_;
  SubstituteCloud cloud_;
  ScratchHome home_;
  bool registered_ = false;
};

// Requests that sign, connect and wait on the keyring are in flight when the
// program is told to end, through quit_app or through the tray menu: every
// run ends with exit code 0, and what the page stored survives.
TEST_F(Lifecycle, EndsWithZeroWhileRequestsAreInFlightRunAfterRun) {
  constexpr int runs = 24;
  for (int run = 1; run <= runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    auto tovik = start(TOVIK_PROBE, {"TOVIK_PROBE_PAGE_DIR=" TOVIK_QUIT_BURST_PAGE_DIR});
    ASSERT_TRUE(registered_);
    std::optional<std::string> burst = tovik->read_line_starting("report burst ", 30s);
    ASSERT_TRUE(burst.has_value());
    EXPECT_EQ(*burst, "report burst " + std::to_string(run));
    if (run % 2 == 0) {
      std::optional<std::vector<MenuEntry>> menu = watcher_.menu();
      ASSERT_TRUE(menu && menu->size() == 1);
      EXPECT_TRUE(watcher_.click(menu->front().id));
    }
    ASSERT_EQ(tovik->wait_exit(20s), 0);
  }
}

// Alt+F4 asks the window manager to close the popup: it hides, as on
// Escape, and the next click on the icon shows it again.
TEST_F(Lifecycle, APopupClosedWithAltF4ShowsAgainOnTheNextClick) {
  auto tovik = start(TOVIK_PROGRAM);
  ASSERT_TRUE(registered_);
  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  ASSERT_TRUE(wait_viewable(tovik->pid(), true));
  iterate_for(300ms);
  command_output("xdotool key alt+F4");
  EXPECT_TRUE(wait_viewable(tovik->pid(), false));

  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  EXPECT_TRUE(wait_viewable(tovik->pid(), true));
  EXPECT_FALSE(tovik->wait_exit(0ms).has_value());
}

// The popup carries the application icon (32 pixels square) for the window
// manager's switcher and decorations.
TEST_F(Lifecycle, ThePopupCarriesTheApplicationIcon) {
  auto tovik = start(TOVIK_PROGRAM);
  ASSERT_TRUE(registered_);
  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  ASSERT_TRUE(wait_viewable(tovik->pid(), true));
  std::string icon = command_output("xprop -id " + program_window(tovik->pid())->id + " _NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 80);
}

// With neither a StatusNotifierItem host nor an XEmbed tray, nothing would
// show the icon, and the program could never be reached or quit: it ends at
// start-up with a message instead of running unseen.
TEST(LifecycleWithoutTray, EndsAtStartUpWhenNoTrayTakesTheIcon) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.ok());
  SubstituteCloud cloud;
  ScratchHome home;
  ChildProcess tovik({TOVIK_PROGRAM}, program_environment(home, cloud));
  EXPECT_EQ(tovik.wait_exit(40s), 1);
}

}  // namespace
}  // namespace tovik::testing

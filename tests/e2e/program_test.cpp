// The whole program under the test desktop (Xvfb, openbox, a D-Bus session):
// the real binary with the real page, and the probe (the same program with a
// test page that reports what it may and may not do). A stand-in tray host
// activates the icon and reads its menu; the substitute cloud counts the
// warm-ups. Also how the program ends: with exit code 0 however busy it is,
// and at start-up when no tray would show its icon.
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "substitute_cloud.h"

namespace tovik::testing {
namespace {

using namespace std::chrono_literals;

// The test desktop is one 1920x1080 screen without panels, so the work area
// is the whole screen. An activation at (1700, 1070) is in its lower half:
// the 340x560 window ends 6 pixels above the point and is centred on it.
constexpr int click_x = 1700, click_y = 1070;
constexpr int expected_x = 1700 - 170, expected_y = 1070 - 560 - 6;

class Program : public ::testing::Test {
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

  std::optional<XWindow> wait_window(pid_t pid, bool viewable) {
    std::optional<XWindow> window;
    iterate_until(
        [&] {
          window = program_window(pid);
          return window && window->viewable == viewable;
        },
        10s);
    return window;
  }

  std::vector<std::string> menu_labels() {
    std::vector<std::string> labels;
    if (auto menu = watcher_.menu()) {
      for (const MenuEntry& entry : *menu) labels.push_back(entry.label);
    }
    return labels;
  }

  PrivateSessionBus bus_;  // before anything connects to the session bus
  FakeSniWatcher watcher_;
  SubstituteCloud cloud_;
  ScratchHome home_;
  bool registered_ = false;
};

TEST_F(Program, StartsHiddenAndTheIconTogglesThePopupNextToIt) {
  auto tovik = start(TOVIK_PROGRAM);
  ASSERT_TRUE(registered_);
  EXPECT_EQ(watcher_.property("ToolTip").value_or("").find("Tovik") != std::string::npos, true);

  // The window exists from the start, unmapped, and never asks for a
  // taskbar or pager entry.
  std::optional<XWindow> hidden = wait_window(tovik->pid(), false);
  ASSERT_TRUE(hidden.has_value());
  EXPECT_FALSE(hidden->viewable);
  iterate_for(500ms);
  EXPECT_FALSE(program_window(tovik->pid())->viewable);
  EXPECT_EQ(cloud_.head_requests(), 0);

  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  std::optional<XWindow> shown = wait_window(tovik->pid(), true);
  ASSERT_TRUE(shown && shown->viewable);
  EXPECT_EQ(shown->x, expected_x);
  EXPECT_EQ(shown->y, expected_y);
  EXPECT_EQ(shown->width, 340);
  EXPECT_EQ(shown->height, 560);
  EXPECT_NE(shown->net_wm_state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
  EXPECT_NE(shown->net_wm_state.find("_NET_WM_STATE_ABOVE"), std::string::npos);
  EXPECT_TRUE(iterate_until([&] { return cloud_.head_requests() == 1; }, 10s));

  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  EXPECT_FALSE(wait_window(tovik->pid(), false)->viewable);
  iterate_for(500ms);
  EXPECT_EQ(cloud_.head_requests(), 1);  // hiding starts no warm-up

  // The one menu item ends the program with exit code 0.
  std::optional<std::vector<MenuEntry>> menu = watcher_.menu();
  ASSERT_TRUE(menu && menu->size() == 1);
  EXPECT_EQ(menu->front().label, "Quit Tovik");
  ASSERT_TRUE(watcher_.click(menu->front().id));
  EXPECT_EQ(tovik->wait_exit(10s), 0);
}

TEST_F(Program, ThePopupHidesWhenAnotherWindowTakesTheFocus) {
  auto tovik = start(TOVIK_PROGRAM);
  ASSERT_TRUE(registered_);
  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  ASSERT_TRUE(wait_window(tovik->pid(), true)->viewable);
  iterate_for(300ms);

  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(other), "another program");
  gtk_widget_show(other);
  gtk_window_present(GTK_WINDOW(other));
  EXPECT_FALSE(wait_window(tovik->pid(), false)->viewable);
  gtk_widget_destroy(other);
}

// The real page hides its own window on Escape, through its binding module
// and the shell's one window operation.
TEST_F(Program, ThePageHidesItsWindowOnEscape) {
  auto tovik = start(TOVIK_PROGRAM);
  ASSERT_TRUE(registered_);
  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  std::optional<XWindow> shown = wait_window(tovik->pid(), true);
  ASSERT_TRUE(shown && shown->viewable);
  // The page may still be starting when the window first shows: the key is
  // pressed again until the page has taken it, within a bound.
  bool hidden = false;
  for (int tries = 0; tries < 40 && !hidden; ++tries) {
    command_output("xdotool key Escape");  // to the focused window, as a user would
    iterate_for(250ms);
    hidden = !program_window(tovik->pid())->viewable;
  }
  EXPECT_TRUE(hidden);
}

// Requests that sign, connect and wait on the keyring are in flight when the
// program is told to end, through quit_app or through the tray menu: every
// run ends with exit code 0, and what the page stored survives.
TEST_F(Program, EndsWithZeroWhileRequestsAreInFlightRunAfterRun) {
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
TEST_F(Program, APopupClosedWithAltF4ShowsAgainOnTheNextClick) {
  auto tovik = start(TOVIK_PROGRAM);
  ASSERT_TRUE(registered_);
  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  std::optional<XWindow> shown = wait_window(tovik->pid(), true);
  ASSERT_TRUE(shown && shown->viewable);
  iterate_for(300ms);
  command_output("xdotool key alt+F4");
  std::optional<XWindow> closed = wait_window(tovik->pid(), false);
  EXPECT_TRUE(closed && !closed->viewable) << "the window is gone";

  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  shown = wait_window(tovik->pid(), true);
  EXPECT_TRUE(shown && shown->viewable);
  EXPECT_FALSE(tovik->wait_exit(0ms).has_value());
}

// The popup carries the application icon (32 pixels square) for the window
// manager's switcher and decorations.
TEST_F(Program, ThePopupCarriesTheApplicationIcon) {
  auto tovik = start(TOVIK_PROGRAM);
  ASSERT_TRUE(registered_);
  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  std::optional<XWindow> shown = wait_window(tovik->pid(), true);
  ASSERT_TRUE(shown && shown->viewable);
  std::string icon = command_output("xprop -id " + shown->id + " _NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 80);
}

class Probe : public Program {
 protected:
  std::unique_ptr<ChildProcess> start_probe() {
    return start(TOVIK_PROBE, {"TOVIK_PROBE_PAGE_DIR=" TOVIK_PROBE_PAGE_DIR,
                               "TOVIK_PROBE_PORT=" + std::to_string(listener_.port())});
  }

  // The page's reports up to "ready", keyed by their first word.
  std::map<std::string, std::string> reports(ChildProcess& probe) {
    std::map<std::string, std::string> out;
    while (auto line = probe.read_line_starting("report ", 20s)) {
      std::string text = line->substr(7);
      std::size_t space = text.find(' ');
      out[text.substr(0, space)] = space == std::string::npos ? "" : text.substr(space + 1);
      if (text == "ready") break;
    }
    return out;
  }

  LoopbackListener listener_;
};

TEST_F(Probe, ThePageReachesTheCommandsAndNothingElse) {
  std::filesystem::path opened = home_.install_recording_browser();
  auto probe = start_probe();
  ASSERT_TRUE(registered_);
  std::map<std::string, std::string> seen = reports(*probe);
  ASSERT_TRUE(seen.contains("ready")) << "the page did not finish";

  EXPECT_EQ(seen["runs"], "1");
  EXPECT_EQ(seen["language"].rfind("resolved \"", 0), 0u) << seen["language"];
  // Without the invoke key, or with a wrong one, nothing is carried out.
  EXPECT_NE(seen["keyless"].find("rejected error refused: the message does not carry the invoke key"),
            std::string::npos);
  EXPECT_NE(seen["wrong-key"].find("rejected error refused: the message does not carry the invoke key"),
            std::string::npos);
  EXPECT_EQ(seen["unknown"].rfind("rejected text ", 0), 0u) << seen["unknown"];
  EXPECT_EQ(seen["show"].rfind("rejected text window|show not allowed", 0), 0u) << seen["show"];
  EXPECT_EQ(seen["open-file"].rfind("rejected text opener|open_url not allowed", 0), 0u) << seen["open-file"];
  EXPECT_EQ(seen["bad-args"].rfind("rejected text ", 0), 0u) << seen["bad-args"];
  // The security policy refuses a connection and a script of another origin.
  EXPECT_EQ(seen["fetch"].rfind("rejected", 0), 0u) << seen["fetch"];
  // Its own origin it may reach.
  EXPECT_EQ(seen["own-origin"], "resolved 200");
  EXPECT_EQ(seen["foreign-script"], "refused");
  EXPECT_EQ(seen["violations"], "connect-src,script-src-elem");
  EXPECT_EQ(listener_.connections(), 0);

  // The link opener opens https addresses in the default browser, asked
  // through the bridge or by a link that would open a new window.
  EXPECT_EQ(seen["opener"], "resolved null");
  ASSERT_TRUE(watcher_.activate(click_x, click_y));
  std::optional<XWindow> shown = wait_window(probe->pid(), true);
  ASSERT_TRUE(shown && shown->viewable);
  command_output("xdotool mousemove " + std::to_string(shown->x + 170) + " " +
                 std::to_string(shown->y + 280) + " click 1");
  auto opened_lines = [&] {
    std::ifstream in(opened);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_TRUE(iterate_until(
      [&] {
        return opened_lines() == std::vector<std::string>{"https://tovik-test.invalid/bridge",
                                                          "https://tovik-test.invalid/new-window"};
      },
      10s))
      << ::testing::PrintToString(opened_lines());

  // label_tray relabels the menu's one item, which still ends the program.
  EXPECT_EQ(seen["label"], "resolved null");
  EXPECT_TRUE(iterate_until([&] { return menu_labels() == std::vector<std::string>{"Quit probe 1"}; }, 10s));
  std::optional<std::vector<MenuEntry>> menu = watcher_.menu();
  ASSERT_TRUE(menu && menu->size() == 1);
  ASSERT_TRUE(watcher_.click(menu->front().id));
  EXPECT_EQ(probe->wait_exit(10s), 0);
}

TEST_F(Probe, LocalStorageSurvivesARestartAndQuitAppExitsWithZero) {
  {
    auto first = start_probe();
    ASSERT_TRUE(registered_);
    EXPECT_EQ(reports(*first)["runs"], "1");
    first->stop();
  }
  auto second = start_probe();
  std::map<std::string, std::string> seen = reports(*second);
  EXPECT_EQ(seen["runs"], "2");
  // The second run asks to quit after "ready".
  EXPECT_EQ(second->wait_exit(10s), 0);
}

}  // namespace
}  // namespace tovik::testing

namespace tovik::testing {
namespace {

// Without a StatusNotifierWatcher on the bus the icon goes into an XEmbed
// tray (trayer at the bottom of the screen), and a click on it shows the
// popup above it.
TEST(ProgramWithoutWatcher, FallsBackToAnXEmbedIconThatTogglesThePopup) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.ok());
  ChildProcess tray(
      {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "24"});
  iterate_for(500ms);
  SubstituteCloud cloud;
  ScratchHome home;
  ChildProcess tovik({TOVIK_PROGRAM}, program_environment(home, cloud));

  // The icon is the program's one mapped window other than the popup.
  XWindow icon;
  ASSERT_TRUE(iterate_until(
      [&] {
        std::istringstream ids(command_output("xdotool search --all --onlyvisible --pid " +
                                              std::to_string(tovik.pid()) + " 2>/dev/null"));
        std::string id;
        while (ids >> id) {
          std::string info = command_output("xwininfo -id " + id + " 2>/dev/null");
          int width = std::atoi(info.c_str() + info.find("Width:") + 6);
          if (width > 1 && width < 100) {
            icon.x = std::atoi(info.c_str() + info.find("Absolute upper-left X:") + 22);
            icon.y = std::atoi(info.c_str() + info.find("Absolute upper-left Y:") + 22);
            icon.width = width;
            return true;
          }
        }
        return false;
      },
      20s));

  const int cx = icon.x + icon.width / 2, cy = icon.y + icon.width / 2;
  command_output("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
  std::optional<XWindow> shown;
  ASSERT_TRUE(iterate_until(
      [&] {
        shown = program_window(tovik.pid());
        return shown && shown->viewable;
      },
      10s));
  EXPECT_EQ(shown->y + shown->height, icon.y - 6);
  EXPECT_EQ(shown->x, std::min(cx - 170, 1920 - 340 - 6));
  EXPECT_TRUE(iterate_until([&] { return cloud.head_requests() == 1; }, 10s));

  command_output("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
  EXPECT_TRUE(iterate_until([&] { return !program_window(tovik.pid())->viewable; }, 10s));
}

// With neither a StatusNotifierItem host nor an XEmbed tray, nothing would
// show the icon, and the program could never be reached or quit: it ends at
// start-up with a message instead of running unseen.
TEST(ProgramWithoutTray, EndsAtStartUpWhenNoTrayTakesTheIcon) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.ok());
  SubstituteCloud cloud;
  ScratchHome home;
  ChildProcess tovik({TOVIK_PROGRAM}, program_environment(home, cloud));
  EXPECT_EQ(tovik.wait_exit(40s), 1);
}

// The program never runs without its tray icon: a host that turns the item
// away ends it at start-up.
TEST(ProgramWithRefusingWatcher, EndsAtStartUpWhenTheTrayIconCannotBeMade) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.ok());
  FakeSniWatcher watcher(FakeSniWatcher::Mode::refuse_items);
  ASSERT_TRUE(watcher.ready());
  SubstituteCloud cloud;
  ScratchHome home;
  ChildProcess tovik({TOVIK_PROGRAM}, program_environment(home, cloud));
  EXPECT_EQ(tovik.wait_exit(20s), 1);
}

}  // namespace
}  // namespace tovik::testing

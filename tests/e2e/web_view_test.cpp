// The popup's web view under conditions the program does not choose: its
// WebKit web process killed, and the folder of the page's storage one that
// cannot be written. The whole program on a desktop of the test's own, with
// a stand-in tray host, a SwitchBot pair in the keyring and the substitute
// cloud, driven by clicks and keys through the X server.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "credentials/stored_text.h"
#include "desktop-fixture/gtk_test_desktop.h"
#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "keyring_item.h"
#include "page_user.h"
#include "substitute_cloud.h"

namespace tovik::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

DesktopEnvironment& test_desktop = use_gtk_test_desktop({.keyring = true});

// Where the stand-in tray host says the icon was clicked.
constexpr int icon_x = 1700, icon_y = 1070;

const std::string lamp_switch = in_card("Desk Lamp", ".quick .switch");
const std::string lamp_commands = "/v1.1/devices/C0FFEE000001/commands";

// The program's WebKit web process: of the program's child processes, the
// one that runs WebKitWebProcess (the other is WebKit's network process).
std::optional<pid_t> web_process_of(pid_t program) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ppid ...": the name may hold spaces and brackets.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream rest(line.substr(name_end + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != program) continue;
    if (fs::read_symlink(entry.path() / "exe", ignored).filename() == "WebKitWebProcess") {
      return static_cast<pid_t>(std::stoi(name));
    }
  }
  return std::nullopt;
}

class WebView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(watcher_.ready());
    StoreWrite written = keyring_item()->write_password(stored_text({cloud_.token(), cloud_.secret()}));
    ASSERT_TRUE(std::holds_alternative<StoreOk>(written)) << "could not store the pair in the test keyring";
  }
  void TearDown() override { (void)keyring_item()->delete_password(); }

  // The program, its standard error read with its output.
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = program_environment(home_, cloud_);
    env.emplace_back("LANGUAGE=en");
    env.insert(env.end(), extra.begin(), extra.end());
    auto program = std::make_unique<ChildProcess>(
        std::vector<std::string>{"sh", "-c", "exec \"$0\" 2>&1", TOVIK_PROGRAM}, env);
    EXPECT_TRUE(watcher_.wait_registered(30s).has_value()) << "no tray icon";
    return program;
  }

  bool shown(ChildProcess& program, bool viewable) {
    return iterate_until(
        [&] {
          std::optional<XWindow> window = program_window(program.pid());
          return window && window->viewable == viewable;
        },
        15s);
  }

  bool click_icon() { return watcher_.activate(icon_x, icon_y); }

  std::size_t commands_sent() {
    std::size_t count = 0;
    for (const ReceivedRequest& request : cloud_.requests()) {
      count += request.method == "POST" && request.path == lamp_commands ? 1 : 0;
    }
    return count;
  }

  // The popup shows the device list, and a press of the lamp's switch
  // reaches the cloud.
  void list_shown_and_a_command_goes_through(PageUser& user) {
    ASSERT_TRUE(user.wait_for(lamp_switch + " && !document.querySelector('.spinning')"));
    const std::size_t before = commands_sent();
    ASSERT_TRUE(user.click(lamp_switch));
    EXPECT_TRUE(iterate_until([&] { return commands_sent() > before; }, 15s))
        << "no command reached the cloud";
  }

  // Kills the program's web process and waits until another one runs the
  // page; false when none comes within `bound`.
  bool kill_web_process(ChildProcess& program, std::chrono::milliseconds bound = patience) {
    const std::optional<pid_t> killed = web_process_of(program.pid());
    EXPECT_TRUE(killed.has_value()) << "the program has no web process";
    if (!killed || ::kill(*killed, SIGKILL) != 0) return false;
    return iterate_until(
        [&] {
          std::optional<pid_t> now = web_process_of(program.pid());
          return now && *now != *killed;
        },
        bound);
  }

  FakeSniWatcher watcher_;
  SubstituteCloud cloud_;
  ScratchHome home_;
};

TEST_F(WebView, AKilledWebProcessGivesWayToTheSamePageWhetherThePopupIsShownOrNot) {
  auto tovik = start();
  PageUser user(*tovik);
  ASSERT_TRUE(user.wait_for(lamp_switch));
  for (const bool shown_when_killed : {false, true}) {
    SCOPED_TRACE(shown_when_killed ? "killed while the popup is shown" : "killed while it is hidden");
    if (shown_when_killed) {
      ASSERT_TRUE(click_icon());
      ASSERT_TRUE(shown(*tovik, true));
    }
    ASSERT_TRUE(kill_web_process(*tovik)) << "no new web process";
    if (!shown_when_killed) {
      ASSERT_TRUE(click_icon());
      ASSERT_TRUE(shown(*tovik, true));
    }
    list_shown_and_a_command_goes_through(user);
    PageUser::key("Escape");
    ASSERT_TRUE(shown(*tovik, false)) << "Escape did not hide the popup";
  }
}

// Three reloads in a row, then the page stays down: the blank popup still
// closes with Escape, and the next opening tries the page once more.
TEST_F(WebView, APageThatKeepsDyingStaysDownUntilThePopupOpensAgain) {
  auto tovik = start();
  PageUser user(*tovik);
  ASSERT_TRUE(user.wait_for(lamp_switch));
  ASSERT_TRUE(click_icon());
  ASSERT_TRUE(shown(*tovik, true));
  for (int death = 1; death <= 3; ++death) {
    SCOPED_TRACE("death " + std::to_string(death));
    ASSERT_TRUE(kill_web_process(*tovik)) << "no new web process";
    ASSERT_TRUE(user.wait_for(lamp_switch)) << "the page did not come back";
  }
  // A reload would start within this bound; waiting can make the check miss
  // one, never fail a sound program.
  EXPECT_FALSE(kill_web_process(*tovik, 3s)) << "a fourth reload in a row";
  PageUser::key("Escape");
  EXPECT_TRUE(shown(*tovik, false)) << "Escape did not hide the blank popup";

  ASSERT_TRUE(click_icon());
  ASSERT_TRUE(shown(*tovik, true));
  list_shown_and_a_command_goes_through(user);
}

// The page's storage cannot be written: the program says why on standard
// error, and the page, which runs all the same, tells the user once, when
// the popup first opens. Permission bits stop no write of root's, so the
// cases are those that fail for every user.
TEST_F(WebView, AnUnwritableStorageFolderIsToldOnceAndThePageRunsAllTheSame) {
  const std::string toast = "Couldn't save your settings on this computer.";
  const fs::path scratch = home_.config_home().parent_path() / "unwritable";
  fs::create_directories(scratch / "data");
  std::ofstream(scratch / "data" / "app.tovik.desktop") << "a plain file";
  std::ofstream(scratch / "file") << "a plain file";
  const struct {
    const char* what;
    std::vector<std::string> env;
    std::string diagnostic;  // empty: none, and no toast
  } cases[] = {
      {"the folder can be written", {}, ""},
      {"the folder is a plain file",
       {"XDG_DATA_HOME=" + (scratch / "data").string()},
       "Tovik cannot keep its settings in " + (scratch / "data" / "app.tovik.desktop").string() +
           ": cannot make the folder (Not a directory)"},
      {"its path runs through a plain file",
       {"XDG_DATA_HOME=" + (scratch / "file").string()},
       "Tovik cannot keep its settings in " + (scratch / "file" / "app.tovik.desktop").string() +
           ": cannot make the folder (Not a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto tovik = start(c.env);
    if (!c.diagnostic.empty()) {
      EXPECT_EQ(tovik->read_line_starting("Tovik cannot keep its settings").value_or("(none)"), c.diagnostic);
    }
    PageUser user(*tovik);
    ASSERT_TRUE(user.wait_for(lamp_switch));
    ASSERT_TRUE(user.read(
        "window.toasts = [], new MutationObserver(() => { const t = "
        "document.querySelector('.toast')?.textContent.trim(); if (t && toasts.at(-1) !== t) toasts.push(t); "
        "}).observe(document.body, { childList: true, subtree: true, characterData: true }), 1"));
    for (int opening = 1; opening <= 2; ++opening) {
      SCOPED_TRACE("opening " + std::to_string(opening));
      ASSERT_TRUE(click_icon());
      ASSERT_TRUE(shown(*tovik, true));
      ASSERT_TRUE(user.wait_for("document.hasFocus()"));
      const std::string told = "toasts.filter((t) => t === " + json(toast).dump() + ").length";
      // The toast comes with the focus, or not at all: the wait only gives
      // a wrong one time to show.
      (void)user.wait_for(told + " > 0", 2s);
      EXPECT_EQ(user.read(told), json(c.diagnostic.empty() ? 0 : 1));
      list_shown_and_a_command_goes_through(user);
      PageUser::key("Escape");
      ASSERT_TRUE(shown(*tovik, false));
    }
    std::optional<std::vector<MenuEntry>> menu = watcher_.menu();
    ASSERT_TRUE(menu && menu->size() == 1);
    ASSERT_TRUE(watcher_.click(menu->front().id));
    EXPECT_EQ(tovik->wait_exit(15s), 0);
  }
}

}  // namespace
}  // namespace tovik::testing

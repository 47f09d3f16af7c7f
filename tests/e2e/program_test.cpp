// The whole program on a desktop of the test's own (Xvfb, openbox, a D-Bus
// session, an unlocked GNOME Keyring): the real binary with the real page,
// and the probe (the same program with a test page that runs a scenario and
// reports what it could and could not do). A stand-in tray host or trayer
// shows the icon; the substitute cloud counts the requests. Also how the
// program ends: with exit code 0 however busy it is, and at start-up when it
// cannot run.
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop-fixture/desktop_environment.h"
#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "substitute_cloud.h"

namespace tovik::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;
using ::testing::StartsWith;

DesktopEnvironment& test_desktop = use_test_desktop({.keyring = true});

constexpr int screen_width = TestDesktop::screen_width;

// Waits until the program's popup is mapped (`viewable`) or unmapped; on
// success `seen` holds the window.
AssertionResult popup_becomes(pid_t pid, bool viewable, std::optional<XWindow>* seen = nullptr) {
  std::optional<XWindow> window;
  bool reached = iterate_until(
      [&] {
        window = program_window(pid);
        return window && window->viewable == viewable;
      },
      patience);
  if (seen != nullptr) *seen = window;
  if (reached) return AssertionSuccess();
  if (!window) return AssertionFailure() << "the program has no popup window";
  return AssertionFailure() << "the popup stayed " << (window->viewable ? "shown" : "hidden");
}

void click_at(int x, int y) {
  command_output("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

class Program : public ::testing::Test {
 protected:
  std::unique_ptr<ChildProcess> start(const std::string& program,
                                      const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = program_environment(home_, cloud_);
    env.insert(env.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(std::vector<std::string>{program}, env);
  }

  // A stand-in StatusNotifierWatcher that shows the icon and reads its menu.
  FakeSniWatcher& tray_host() {
    if (!watcher_) watcher_ = std::make_unique<FakeSniWatcher>();
    EXPECT_TRUE(watcher_->ready());
    return *watcher_;
  }

  SubstituteCloud cloud_;
  ScratchHome home_;
  std::unique_ptr<FakeSniWatcher> watcher_;
};

// The page starts with the program, hidden, and names the tray's one item in
// the system's language, through system_language and label_tray.
TEST_F(Program, StartsHiddenWithItsIconInTheSystemLanguageAndItsItemQuits) {
  FakeSniWatcher& host = tray_host();
  const std::pair<const char*, const char*> languages[] = {{"es_ES.UTF-8", "Salir de Tovik"},
                                                           {"ja_JP.UTF-8", "Tovikを終了"}};
  for (const auto& [language, quit] : languages) {
    SCOPED_TRACE(language);
    auto tovik = start(TOVIK_PROGRAM, {std::string("LANGUAGE=") + language});
    ASSERT_TRUE(host.wait_registered());
    EXPECT_NE(host.property("ToolTip").value_or("").find("Tovik"), std::string::npos);
    EXPECT_EQ(host.wait_menu_labels({quit}), std::vector<std::string>{quit});
    EXPECT_TRUE(popup_becomes(tovik->pid(), false)) << "the page has run; the window stays hidden";

    std::optional<std::vector<MenuEntry>> menu = host.menu();
    ASSERT_TRUE(menu && menu->size() == 1);
    ASSERT_TRUE(host.click(menu->front().id));
    EXPECT_EQ(tovik->wait_exit(), 0);
  }
}

// A tray host of each kind that the program uses, as a user clicks it.
class TrayHost {
 public:
  virtual ~TrayHost() = default;
  // Waits until the program's icon is shown.
  virtual bool icon_shown(pid_t program) = 0;
  virtual bool click() = 0;
  // Where the left and bottom edges of the 340x560 popup belong.
  virtual std::pair<int, int> expected_corner() const = 0;
};

// A StatusNotifierItem host activates the icon at a point: the popup ends 6
// pixels above it and is centred on it.
class StatusNotifierHost : public TrayHost {
 public:
  explicit StatusNotifierHost(FakeSniWatcher& watcher) : watcher_(watcher) {}
  bool icon_shown(pid_t) override { return watcher_.wait_registered().has_value(); }
  bool click() override { return watcher_.activate(click_x, click_y); }
  std::pair<int, int> expected_corner() const override { return {click_x - 170, click_y - 6}; }

 private:
  static constexpr int click_x = 1700, click_y = 1070;
  FakeSniWatcher& watcher_;
};

// Without a StatusNotifierWatcher the icon goes into an XEmbed tray (trayer
// at the bottom of the screen), and the popup stands above the icon.
class XEmbedHost : public TrayHost {
 public:
  XEmbedHost()
      : trayer_(
            {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "24"}) {
    iterate_until([&] { return !mapped_windows_of(trayer_.pid()).empty(); });
  }

  // The icon is the program's one mapped window other than the popup.
  bool icon_shown(pid_t program) override {
    return iterate_until(
        [&] {
          for (const std::string& id : mapped_windows_of(program)) {
            std::string info = command_output("xwininfo -id " + id + " 2>/dev/null");
            int width = number_after(info, "Width:");
            if (width > 1 && width < 100) {
              icon_x_ = number_after(info, "Absolute upper-left X:");
              icon_y_ = number_after(info, "Absolute upper-left Y:");
              icon_size_ = width;
              return true;
            }
          }
          return false;
        },
        patience);
  }
  bool click() override {
    click_at(icon_x_ + icon_size_ / 2, icon_y_ + icon_size_ / 2);
    return true;
  }
  std::pair<int, int> expected_corner() const override {
    return {std::min(icon_x_ + icon_size_ / 2 - 170, screen_width - 340 - 6), icon_y_ - 6};
  }

 private:
  static std::vector<std::string> mapped_windows_of(pid_t pid) {
    std::istringstream ids(
        command_output("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
    std::vector<std::string> out;
    for (std::string id; ids >> id;) out.push_back(id);
    return out;
  }
  static int number_after(const std::string& text, const std::string& label) {
    std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
  }

  ChildProcess trayer_;
  int icon_x_ = 0, icon_y_ = 0, icon_size_ = 0;
};

enum class TrayKind { status_notifier, xembed };

class TrayToggle : public Program, public ::testing::WithParamInterface<TrayKind> {};

TEST_P(TrayToggle, TheIconShowsThePopupNextToItWithOneWarmUpAndHidesIt) {
  std::unique_ptr<TrayHost> host;
  if (GetParam() == TrayKind::status_notifier) {
    host = std::make_unique<StatusNotifierHost>(tray_host());
  } else {
    host = std::make_unique<XEmbedHost>();
  }
  auto tovik = start(TOVIK_PROGRAM);
  ASSERT_TRUE(host->icon_shown(tovik->pid()));
  ASSERT_TRUE(popup_becomes(tovik->pid(), false));
  EXPECT_EQ(cloud_.head_requests(), 0);

  ASSERT_TRUE(host->click());
  std::optional<XWindow> shown;
  ASSERT_TRUE(popup_becomes(tovik->pid(), true, &shown));
  const auto [left, bottom] = host->expected_corner();
  EXPECT_EQ(shown->x, left);
  EXPECT_EQ(shown->y + shown->height, bottom);
  EXPECT_EQ(shown->width, 340);
  EXPECT_EQ(shown->height, 560);
  // It never asks for a taskbar or pager entry, and stays above others.
  EXPECT_NE(shown->net_wm_state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
  EXPECT_NE(shown->net_wm_state.find("_NET_WM_STATE_ABOVE"), std::string::npos);
  EXPECT_TRUE(iterate_until([&] { return cloud_.head_requests() == 1; }));

  ASSERT_TRUE(host->click());
  EXPECT_TRUE(popup_becomes(tovik->pid(), false));
  // Hiding starts no warm-up. A wrong one would arrive within this bound;
  // waiting can make this check miss a fault, never fail a sound program.
  EXPECT_FALSE(iterate_until([&] { return cloud_.head_requests() > 1; }, 1s));
}

INSTANTIATE_TEST_SUITE_P(EachTrayKind, TrayToggle,
                         ::testing::Values(TrayKind::status_notifier, TrayKind::xembed),
                         [](const ::testing::TestParamInfo<TrayKind>& kind) {
                           return kind.param == TrayKind::status_notifier ? "StatusNotifierItem" : "XEmbed";
                         });

class ShownPopup : public Program {
 protected:
  void SetUp() override {
    FakeSniWatcher& host = tray_host();
    tovik_ = start(TOVIK_PROGRAM);
    ASSERT_TRUE(host.wait_registered());
    ASSERT_TRUE(host.activate(1700, 1070));
    std::optional<XWindow> shown;
    ASSERT_TRUE(popup_becomes(tovik_->pid(), true, &shown));
    ASSERT_TRUE(iterate_until([&] { return focused_window() == shown->id; })) << "the popup took no focus";
    popup_ = *shown;
  }
  std::unique_ptr<ChildProcess> tovik_;
  XWindow popup_;
};

TEST_F(ShownPopup, HidesWhenAnotherWindowTakesTheFocus) {
  ChildProcess other({"xmessage", "-center", "another program"});
  EXPECT_TRUE(popup_becomes(tovik_->pid(), false));
}

// Alt+F4 asks the window manager to close the popup: it hides, as on
// Escape, and the next click on the icon shows it again.
TEST_F(ShownPopup, AltF4HidesItAndTheNextClickShowsItAgain) {
  command_output("xdotool key alt+F4");
  EXPECT_TRUE(popup_becomes(tovik_->pid(), false));
  ASSERT_TRUE(tray_host().activate(1700, 1070));
  EXPECT_TRUE(popup_becomes(tovik_->pid(), true));
  EXPECT_FALSE(tovik_->wait_exit(0ms).has_value());
}

// The popup carries the application icon (32 pixels square) for the window
// manager's switcher and decorations.
TEST_F(ShownPopup, CarriesTheApplicationIcon) {
  std::string icon = command_output("xprop -id " + popup_.id + " _NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 80);
}

// The real page hides its own window on Escape, through its binding module
// and the shell's one window operation. The page may still be starting when
// the window first shows: the key is pressed again until the page takes it.
TEST_F(ShownPopup, ThePageHidesItsWindowOnEscape) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool hidden = false;
  while (!hidden && std::chrono::steady_clock::now() < deadline) {
    command_output("xdotool key Escape");  // to the focused window, as a user would
    hidden =
        iterate_until([&] { return !program_window(tovik_->pid()).value_or(XWindow{}).viewable; }, 250ms);
  }
  EXPECT_TRUE(hidden);
}

// The program never runs without its tray icon or its display: it ends at
// start-up with exit code 1 and a message on the standard error stream.
TEST_F(Program, EndsAtStartUpWithAMessageWhenItCannotRun) {
  struct Case {
    const char* what;
    std::vector<std::string> env;
    bool refusing_host;
    const char* message;
  };
  const Case cases[] = {
      {"no display", {"DISPLAY="}, false, "error while running Tovik: "},
      {"a tray host that turns the icon away", {}, true, "error while setting up Tovik: "},
      // Nothing would show the icon, and the program could be neither
      // reached nor quit.
      {"neither a StatusNotifierItem host nor an XEmbed tray",
       {},
       false,
       "error while setting up Tovik: tray: no system tray took the icon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<FakeSniWatcher> host;
    if (c.refusing_host) {
      host = std::make_unique<FakeSniWatcher>(FakeSniWatcher::Mode::refuse_items);
      ASSERT_TRUE(host->ready());
    }
    std::vector<std::string> env = program_environment(home_, cloud_);
    env.insert(env.end(), c.env.begin(), c.env.end());
    ChildProcess tovik({"sh", "-c", "exec \"$0\" 2>&1", TOVIK_PROGRAM}, env);
    std::optional<std::string> message = tovik.read_line_starting("error ");
    EXPECT_THAT(message.value_or("(none)"), StartsWith(c.message));
    EXPECT_EQ(tovik.wait_exit(), 1);
  }
}

// Requests that sign, connect and wait on the keyring are in flight when the
// program is told to end, through quit_app or through the tray menu: every
// run ends with exit code 0.
TEST_F(Program, EndsWithZeroWhileRequestsAreInFlightRunAfterRun) {
  FakeSniWatcher& host = tray_host();
  constexpr int runs = 24;
  for (int run = 1; run <= runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    auto tovik = start(TOVIK_PROBE, {"TOVIK_PROBE_PAGE_DIR=" TOVIK_QUIT_BURST_PAGE_DIR});
    ASSERT_TRUE(host.wait_registered());
    std::optional<std::string> burst = tovik->read_line_starting("report burst ");
    ASSERT_TRUE(burst.has_value());
    EXPECT_EQ(*burst, "report burst " + std::to_string(run));
    if (run % 2 == 0) {
      std::optional<std::vector<MenuEntry>> menu = host.menu();
      ASSERT_TRUE(menu && menu->size() == 1);
      EXPECT_TRUE(host.click(menu->front().id));
    }
    ASSERT_EQ(tovik->wait_exit(), 0);
  }
}

class Probe : public Program {
 protected:
  std::unique_ptr<ChildProcess> start_probe(const std::string& scenario,
                                            std::vector<std::string> extra = {}) {
    extra.push_back("TOVIK_PROBE_PAGE_DIR=" TOVIK_PROBE_PAGE_DIR);
    extra.push_back("TOVIK_PROBE_SCENARIO=" + scenario);
    extra.push_back("TOVIK_PROBE_PORT=" + std::to_string(listener_.port()));
    extra.push_back("TOVIK_PROBE_TOKEN=" + cloud_.token());
    extra.push_back("TOVIK_PROBE_SECRET=" + cloud_.secret());
    return start(TOVIK_PROBE, extra);
  }

  // The page's reports up to "ready" or the end of its output, keyed by
  // their first word.
  static std::map<std::string, std::string> reports(ChildProcess& probe) {
    std::map<std::string, std::string> out;
    while (auto line = probe.read_line_starting("report ")) {
      std::string text = line->substr(7);
      std::size_t space = text.find(' ');
      out[text.substr(0, space)] = space == std::string::npos ? "" : text.substr(space + 1);
      if (text == "ready") break;
    }
    return out;
  }

  LoopbackListener listener_;
};

TEST_F(Probe, ThePageReachesItsCommandsAndNothingElse) {
  FakeSniWatcher& host = tray_host();
  auto probe = start_probe("bridge", {"LANGUAGE=es_ES.UTF-8"});
  ASSERT_TRUE(host.wait_registered());
  std::map<std::string, std::string> seen = reports(*probe);
  ASSERT_TRUE(seen.contains("ready")) << "the page did not finish: " << seen["failed"];

  // Loaded and started, the page is still hidden.
  EXPECT_TRUE(popup_becomes(probe->pid(), false));
  // The system language as the environment names it.
  EXPECT_EQ(seen["language"], R"(resolved "es_ES.UTF-8")");
  // Without the invoke key, or with a wrong one, nothing is carried out.
  EXPECT_EQ(seen["keyless"], "rejected error refused: the message does not carry the invoke key");
  EXPECT_EQ(seen["wrong-key"], "rejected error refused: the message does not carry the invoke key");
  EXPECT_THAT(seen["unknown"], StartsWith("rejected text "));
  EXPECT_THAT(seen["show"], StartsWith("rejected text window|show not allowed"));
  EXPECT_THAT(seen["open-file"], StartsWith("rejected text opener|open_url not allowed"));
  EXPECT_THAT(seen["bad-args"], StartsWith("rejected text "));
  const std::string too_deep =
      R"({"code":null,"kind":"invalid_request","message":"the request nests more than 32 levels deep"})";
  EXPECT_EQ(seen["deep-text"], "rejected error " + too_deep);
  EXPECT_EQ(seen["deep-body"], "rejected object " + too_deep);
  // The security policy refuses a connection and a script of another origin,
  // and the shell refuses to navigate away from the app's own.
  EXPECT_THAT(seen["fetch"], StartsWith("rejected"));
  // Its own origin it may reach.
  EXPECT_EQ(seen["own-origin"], "resolved 200");
  EXPECT_EQ(seen["foreign-script"], "refused");
  EXPECT_EQ(seen["violations"], "connect-src,script-src-elem");
  EXPECT_EQ(seen["origin"], "tovik://localhost");
  EXPECT_EQ(listener_.connections(), 0);

  // The link opener opens https addresses in the default browser, asked
  // through the bridge or by a link that would open a new window.
  EXPECT_EQ(seen["opener"], "resolved null");
  ASSERT_TRUE(host.activate(1700, 1070));
  std::optional<XWindow> shown;
  ASSERT_TRUE(popup_becomes(probe->pid(), true, &shown));
  click_at(shown->x + 170, shown->y + 280);
  const std::vector<std::string> expected = {"https://tovik-test.invalid/bridge",
                                             "https://tovik-test.invalid/new-window"};
  EXPECT_TRUE(iterate_until([&] { return home_.opened_addresses() == expected; }))
      << ::testing::PrintToString(home_.opened_addresses());

  // label_tray relabels the menu's one item, which still ends the program.
  EXPECT_EQ(seen["label"], "resolved null");
  EXPECT_EQ(host.wait_menu_labels({"Quit probe"}), std::vector<std::string>{"Quit probe"});
  std::optional<std::vector<MenuEntry>> menu = host.menu();
  ASSERT_TRUE(menu && menu->size() == 1);
  ASSERT_TRUE(host.click(menu->front().id));
  EXPECT_EQ(probe->wait_exit(), 0);
}

// What a command answered, as the page saw it: the resolved value, or the
// rejection's error record as the page reads it.
nlohmann::json answer(const std::string& outcome) {
  for (const char* prefix : {"resolved ", "rejected object "}) {
    if (outcome.starts_with(prefix)) return nlohmann::json::parse(outcome.substr(std::string(prefix).size()));
  }
  return "not an answer: " + outcome;
}

nlohmann::json error_record(const char* kind, const std::string& message) {
  return {{"code", nullptr}, {"kind", kind}, {"message", message}};
}

// Answers from the event loop and from worker threads reach the page through
// the real bridge: values as values, failures as error records.
TEST_F(Probe, CommandsAnswerThePageFromEveryThread) {
  FakeSniWatcher& host = tray_host();
  auto probe = start_probe("commands");
  ASSERT_TRUE(host.wait_registered());
  std::map<std::string, std::string> seen = reports(*probe);
  ASSERT_TRUE(seen.contains("ready")) << "the page did not finish: " << seen["failed"];

  const nlohmann::json not_configured = error_record("not_configured", "No token saved yet");
  EXPECT_EQ(answer(seen["has-before"]), false);
  EXPECT_EQ(answer(seen["api-before"]), not_configured);
  EXPECT_EQ(answer(seen["save"])["deviceList"][0]["deviceId"], "C0FFEE000001") << seen["save"];
  EXPECT_EQ(answer(seen["has-after"]), true);
  EXPECT_EQ(answer(seen["api-after"])["deviceList"][0]["deviceId"], "C0FFEE000001") << seen["api-after"];
  EXPECT_EQ(answer(seen["api-refused"]), error_record("invalid_request", "DELETE /devices is not allowed"));
  EXPECT_EQ(answer(seen["warm-up"]), nullptr);
  EXPECT_EQ(answer(seen["clear"]), nullptr);
  EXPECT_EQ(answer(seen["has-cleared"]), false);
  EXPECT_EQ(cloud_.head_requests(), 1);
}

// A locked keyring is reported to the page, never answered with a prompt
// (nobody could answer one here: the page's report would never come).
TEST_F(Probe, SavingIntoALockedKeyringIsReportedNotPrompted) {
  ASSERT_TRUE(test_desktop.desktop().lock_keyring());
  FakeSniWatcher& host = tray_host();
  auto probe = start_probe("commands");
  ASSERT_TRUE(host.wait_registered());
  std::map<std::string, std::string> seen = reports(*probe);
  ASSERT_TRUE(seen.contains("ready")) << "the page did not finish: " << seen["failed"];

  EXPECT_EQ(answer(seen["save"]),
            error_record("keychain", "The system keyring is locked; unlock it and try again"));
  EXPECT_EQ(answer(seen["has-after"]), false);
  EXPECT_EQ(answer(seen["api-after"]), error_record("not_configured", "No token saved yet"));
  std::vector<ReceivedRequest> requests = cloud_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().path, "/v1.1/devices") << "the pair was checked before the keyring";
}

TEST_F(Probe, LocalStorageSurvivesARestartAndQuitAppExitsWithZero) {
  FakeSniWatcher& host = tray_host();
  {
    auto first = start_probe("storage");
    ASSERT_TRUE(host.wait_registered());
    EXPECT_EQ(reports(*first)["runs"], "1");
    first->stop();
  }
  auto second = start_probe("storage");
  EXPECT_EQ(reports(*second)["runs"], "2");
  EXPECT_EQ(second->wait_exit(), 0);
}

}  // namespace
}  // namespace tovik::testing

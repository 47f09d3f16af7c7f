// The setup and settings screens of the real page inside the program, with
// the test session's real keyring, the substitute cloud and a stand-in tray
// host on the session bus: connecting stores the pair in the keyring, the
// start-at-login switch writes and removes the autostart entry, the language
// choice relabels the tray's menu item, and signing out removes the pair and
// returns to the setup screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "credentials/stored_text.h"
#include "desktop-fixture/desktop_environment.h"
#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "keyring_item.h"
#include "substitute_cloud.h"

namespace tovik::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

DesktopEnvironment& test_desktop = use_test_desktop({.keyring = true});

class AccountInProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(watcher_.ready());
    (void)keyring_item()->delete_password();
  }
  void TearDown() override { (void)keyring_item()->delete_password(); }

  // Has the page's driver do one step; the text of the element it acted on.
  std::string step(ChildProcess& program, const nlohmann::json& what) {
    program.write_line(what.dump());
    std::optional<std::string> report = program.read_line_starting("report ", 30s);
    while (report && !report->starts_with("report done ") && !report->starts_with("report failed ")) {
      report = program.read_line_starting("report ", 30s);
    }
    EXPECT_TRUE(report && report->starts_with("report done "))
        << what.dump() << ": " << report.value_or("no answer");
    return report ? report->substr(std::string("report done ").size()) : std::string();
  }

  std::vector<std::string> menu_labels() {
    std::vector<std::string> labels;
    if (auto menu = watcher_.menu()) {
      for (const MenuEntry& entry : *menu) labels.push_back(entry.label);
    }
    return labels;
  }

  FakeSniWatcher watcher_;
  SubstituteCloud cloud_;
  ScratchHome home_;
};

TEST_F(AccountInProgram, ConnectsSwitchesStartAtLoginAndLanguageThenSignsOut) {
  PageFolder folder({TOVIK_PAGE_STEPS_SCRIPT});
  std::vector<std::string> env = program_environment(home_, cloud_);
  env.insert(env.end(), {"TOVIK_PROBE_PAGE_DIR=" + folder.path(), "LANGUAGE=en"});
  ChildProcess tovik({TOVIK_PROBE}, env);
  ASSERT_TRUE(watcher_.wait_registered(20s).has_value());

  // Connect: the pair is checked with the cloud and stored in the keyring.
  step(tovik, {{"do", "wait"}, {"selector", ".header h1"}, {"text", "Connect SwitchBot"}});
  step(tovik, {{"do", "fill"}, {"selector", "input[name=token]"}, {"value", " " + cloud_.token() + " "}});
  step(tovik, {{"do", "fill"}, {"selector", "input[name=secret]"}, {"value", cloud_.secret()}});
  step(tovik, {{"do", "click"}, {"selector", ".btn.primary"}});
  EXPECT_EQ(step(tovik, {{"do", "wait"}, {"selector", ".toast.info"}}).rfind("Connected. Found ", 0), 0u);
  StoreRead stored = keyring_item()->read_password();
  ASSERT_TRUE(std::holds_alternative<std::string>(stored));
  EXPECT_EQ(std::get<std::string>(stored), stored_text({cloud_.token(), cloud_.secret()}));

  // Open at login: the switch writes the autostart entry and removes it again.
  const fs::path entry = home_.config_home() / "autostart" / "app.tovik.desktop.desktop";
  step(tovik, {{"do", "click"}, {"selector", "[aria-label=Settings]"}});
  step(tovik, {{"do", "wait"}, {"selector", "input.switch:not(:checked)"}});
  step(tovik, {{"do", "click"}, {"selector", "input.switch"}});
  EXPECT_TRUE(iterate_until([&] { return fs::exists(entry); }, 10s));
  step(tovik, {{"do", "wait"}, {"selector", "input.switch:checked"}});
  step(tovik, {{"do", "click"}, {"selector", "input.switch"}});
  EXPECT_TRUE(iterate_until([&] { return !fs::exists(entry); }, 10s));
  step(tovik, {{"do", "wait"}, {"selector", "input.switch:not(:checked)"}});

  // The language: the page and the tray's one menu item speak it.
  EXPECT_EQ(menu_labels(), std::vector<std::string>{"Quit Tovik"});
  step(tovik, {{"do", "select"}, {"selector", "select.language"}, {"value", "es"}});
  step(tovik, {{"do", "wait"}, {"selector", ".header h1"}, {"text", "Ajustes"}});
  EXPECT_TRUE(iterate_until([&] { return menu_labels() == std::vector<std::string>{"Salir de Tovik"}; }, 10s))
      << ::testing::PrintToString(menu_labels());

  // Sign-out: the pair leaves the keyring and the setup screen returns.
  step(tovik, {{"do", "click"}, {"selector", "button"}, {"text", "Cambiar token / cerrar sesión"}});
  step(tovik, {{"do", "wait"}, {"selector", ".header h1"}, {"text", "Conectar SwitchBot"}});
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(keyring_item()->read_password()));
}

// Keys stored, the keyring locked at start: the setup screen says so above
// its boxes instead of asking for the keys again, and once the user has
// unlocked the keyring, Retry finds them and the devices show.
TEST_F(AccountInProgram, ALockedKeyringAtStartIsSaidAndRetryFindsTheKeys) {
  ASSERT_TRUE(std::holds_alternative<StoreOk>(
      keyring_item()->write_password(stored_text({cloud_.token(), cloud_.secret()}))));
  ASSERT_TRUE(test_desktop.desktop().lock_keyring());
  PageFolder folder({TOVIK_PAGE_STEPS_SCRIPT});
  std::vector<std::string> env = program_environment(home_, cloud_);
  env.insert(env.end(), {"TOVIK_PROBE_PAGE_DIR=" + folder.path(), "LANGUAGE=en"});
  ChildProcess tovik({TOVIK_PROBE}, env);
  ASSERT_TRUE(watcher_.wait_registered(20s).has_value());

  step(tovik, {{"do", "wait"},
               {"selector", ".content > .stack .error"},
               {"text",
                "Your system keyring is locked, so Tovik can't tell whether your keys are stored. Unlock it, "
                "then try again."}});
  EXPECT_TRUE(cloud_.requests().empty());
  ASSERT_TRUE(test_desktop.desktop().unlock_keyring());
  step(tovik, {{"do", "click"}, {"selector", "button"}, {"text", "Retry"}});
  step(tovik, {{"do", "wait"}, {"selector", ".name"}, {"text", "Desk Lamp"}});
}

}  // namespace
}  // namespace tovik::testing

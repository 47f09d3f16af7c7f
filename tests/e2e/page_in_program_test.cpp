// The real page inside the program, against the substitute cloud, with a
// SwitchBot pair stored in the test desktop's keyring: at start-up the page
// finds the pair, loads the device and scene lists, caches them and reads
// every status it can show; with the cloud refusing, it shows the cached
// list and words the failure in the user's language; its device cards show
// the devices and send their commands.
//
// The program runs on a desktop of the test's own, where the keyring is,
// with a stand-in tray host that nothing clicks: the page starts while the
// popup is hidden.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "credentials/stored_text.h"
#include "desktop-fixture/desktop_environment.h"
#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "keyring_item.h"
#include "substitute_cloud.h"

namespace tovik::testing {
namespace {

using namespace std::chrono_literals;

DesktopEnvironment& test_desktop = use_test_desktop({.keyring = true});

// What the page reads from the default account of the substitute cloud: the
// two lists, and the status of each physical device with the cloud service on
// (the hub has it off; remotes have no status).
const std::set<std::string> expected_reads = {"/v1.1/devices",
                                              "/v1.1/scenes",
                                              "/v1.1/devices/C0FFEE000001/status",
                                              "/v1.1/devices/C0FFEE000002/status",
                                              "/v1.1/devices/C0FFEE000003/status",
                                              "/v1.1/devices/C0FFEE000004/status"};

class PageInProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tray_host_.ready());
    StoreWrite written = keyring_item()->write_password(stored_text({cloud_.token(), cloud_.secret()}));
    ASSERT_TRUE(std::holds_alternative<StoreOk>(written)) << "could not store the pair in the test keyring";
  }
  void TearDown() override { (void)keyring_item()->delete_password(); }

  std::vector<std::string> paths(const std::string& method) {
    std::vector<std::string> out;
    for (const ReceivedRequest& request : cloud_.requests()) {
      if (request.method == method) out.push_back(request.path);
    }
    return out;
  }

  bool every_status_read() {
    std::vector<std::string> gets = paths("GET");
    return std::set<std::string>(gets.begin(), gets.end()) == expected_reads;
  }

  FakeSniWatcher tray_host_;  // the program ends at start-up without one
  SubstituteCloud cloud_;
  ScratchHome home_;
};

TEST_F(PageInProgram, LoadsTheListAndReadsEachStatusOnce) {
  ChildProcess tovik({TOVIK_PROGRAM}, program_environment(home_, cloud_));
  ASSERT_TRUE(iterate_until([&] { return every_status_read(); })) << ::testing::PrintToString(paths("GET"));
  // Nothing polls: the page reads again only when the popup gains the focus.
  // A read too many would come within this bound; waiting can make the
  // check miss one, never fail a sound page.
  EXPECT_FALSE(iterate_until([&] { return paths("GET").size() > expected_reads.size(); }, 1500ms))
      << ::testing::PrintToString(paths("GET"));
  EXPECT_TRUE(paths("POST").empty());
}

// Reads the watcher's reports until `kind` reads `text`; all kinds seen on the way.
bool wait_report(ChildProcess& program, const std::string& kind, const std::string& text,
                 std::vector<std::string>& seen) {
  const std::string wanted = "report " + kind + " " + text;
  while (auto line = program.read_line_starting("report ")) {
    seen.push_back(*line);
    if (*line == wanted) return true;
  }
  return false;
}

TEST_F(PageInProgram, ShowsTheCachedListAndTheFailureInTheUsersLanguage) {
  PageFolder folder({TOVIK_PAGE_WATCH_SCRIPT});
  std::vector<std::string> env = program_environment(home_, cloud_);
  env.insert(env.end(), {"TOVIK_PROBE_PAGE_DIR=" + folder.path(), "LANGUAGE=es_ES"});
  // Visible devices by category: lights, TV and audio, climate, curtains,
  // locks, sensors, other (a "DIY Speaker" is not in the catalog).
  const std::string names =
      "Desk Lamp|Living Room TV|Bedroom Aircon|Living Room Curtain|Front Door|Bedroom Meter|Soundbar";
  std::vector<std::string> seen;
  {
    ChildProcess first({TOVIK_PROBE}, env);
    ASSERT_TRUE(wait_report(first, "names", names, seen)) << ::testing::PrintToString(seen);
    // The list was cached before the statuses were asked for.
    ASSERT_TRUE(iterate_until([&] { return every_status_read(); }));
    first.stop();
  }

  // The same pair is now refused: both lists fail.
  cloud_.set_credentials("another-token", "another-secret");
  ChildProcess second({TOVIK_PROBE}, env);
  seen.clear();
  ASSERT_TRUE(
      wait_report(second, "toast",
                  "SwitchBot rechazó el token y la clave secreta. Revísalos en Ajustes (o se alcanzó el "
                  "límite de 10.000 llamadas de hoy).",
                  seen))
      << ::testing::PrintToString(seen);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "report names " + names), seen.end())
      << "the cached list was not on show";
}

// The device cards inside the program: what they show of the substitute
// cloud's devices, and the commands that reach it when they are used.
TEST_F(PageInProgram, TheCardsShowTheDevicesAndSendTheirCommands) {
  PageFolder folder({TOVIK_PAGE_DRIVE_SCRIPT});
  std::vector<std::string> env = program_environment(home_, cloud_);
  env.push_back("TOVIK_PROBE_PAGE_DIR=" + folder.path());
  ChildProcess probe({TOVIK_PROBE}, env);
  std::vector<std::string> seen;
  ASSERT_TRUE(wait_report(probe, "step", "done", seen)) << ::testing::PrintToString(seen);

  const std::vector<std::string> shown(seen.begin(), seen.begin() + 4);
  EXPECT_EQ(shown,
            (std::vector<std::string>{
                "report sub Bedroom Meter: 21.5°C · 48%", "report sub Front Door: Locked",
                "report sub Soundbar: Speaker · infrared", "report sub Living Room TV: TV · infrared"}));
  EXPECT_NE(std::find(seen.begin(), seen.end(), "report confirm Unlock Front Door?"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "report toast ✓ Sent to Bedroom Aircon"), seen.end());

  std::vector<std::pair<std::string, nlohmann::json>> sent;
  for (const ReceivedRequest& request : cloud_.requests()) {
    if (request.method == "POST") sent.emplace_back(request.path, nlohmann::json::parse(request.body));
  }
  auto command = [](const char* name, const char* parameter) {
    return nlohmann::json{{"command", name}, {"parameter", parameter}, {"commandType", "command"}};
  };
  const std::vector<std::pair<std::string, nlohmann::json>> expected = {
      {"/v1.1/devices/C0FFEE000001/commands", command("turnOn", "default")},
      {"/v1.1/devices/C0FFEE000001/commands", command("setBrightness", "35")},
      {"/v1.1/devices/C0FFEE000003/commands", command("unlock", "default")},
      {"/v1.1/devices/01-202401010000-00000002/commands", command("setAll", "24,2,1,on")},
  };
  EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace tovik::testing

// Typing into the real popup as fast as a password manager does: the token
// at a key every 5 ms, then at once a click into the secret box and the
// secret there, through the X server into the test flavour of tovik. Every
// key must land in the box it was typed into, run after run.
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop-fixture/gtk_test_desktop.h"
#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "page_user.h"
#include "substitute_cloud.h"

namespace tovik::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

DesktopEnvironment& test_desktop = use_gtk_test_desktop();

// Where the stand-in tray host says the icon was clicked.
constexpr int icon_x = 1700, icon_y = 1070;
constexpr int runs = 20;

const std::string token = "3f9c2a7d5e1b4c8a9d0e6f2b7a1c5d3e8f4a0b6c2d7e9f1a3b5c7d9e0f2a4b6c8d";
const std::string secret = "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6";

const std::string boxes = "[...document.querySelectorAll('input.text')].map((box) => box.value)";

TEST(FastTyping, EveryKeyLandsInTheBoxItWasTypedInto) {
  FakeSniWatcher watcher;
  ASSERT_TRUE(watcher.ready());
  SubstituteCloud cloud;
  ScratchHome home;
  std::vector<std::string> env = program_environment(home, cloud);
  env.push_back("LANGUAGE=en");
  ChildProcess tovik({TOVIK_PROGRAM}, env);
  ASSERT_TRUE(watcher.wait_registered(30s).has_value()) << "no tray icon";
  PageUser user(tovik);
  ASSERT_TRUE(user.wait_for("document.querySelector('input[name=secret]')"));
  ASSERT_TRUE(watcher.activate(icon_x, icon_y));
  ASSERT_TRUE(iterate_until([&] {
    std::optional<XWindow> shown = program_window(tovik.pid());
    return shown && shown->viewable;
  }));
  ASSERT_TRUE(user.wait_for("document.hasFocus()"));
  std::optional<XWindow> popup = program_window(tovik.pid());
  ASSERT_TRUE(popup);
  // The screen point in the middle of a box.
  auto middle = [&](const std::string& box) {
    std::optional<json> at = user.read("(() => { const r = document.querySelector('input[name=" + box +
                                       "]').getBoundingClientRect(); return [r.left + r.width / 2, r.top + "
                                       "r.height / 2]; })()");
    EXPECT_TRUE(at && at->is_array()) << "no " << box << " box";
    if (!at || !at->is_array()) return std::string();
    return std::to_string(popup->x + static_cast<int>((*at)[0].get<double>())) + " " +
           std::to_string(popup->y + static_cast<int>((*at)[1].get<double>()));
  };
  const std::string token_box = middle("token"), secret_box = middle("secret");
  ASSERT_FALSE(token_box.empty() || secret_box.empty());

  for (int run = 1; run <= runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // Both boxes empty, as the user's own Ctrl+A and Delete would leave them.
    ASSERT_TRUE(
        user.read("document.querySelectorAll('input.text').forEach((box) => { box.value = ''; "
                  "box.dispatchEvent(new Event('input')); }) ?? 1"));
    (void)command_output("xdotool mousemove " + token_box + " click 1");
    ASSERT_TRUE(user.wait_for("document.activeElement?.name === 'token'", 5s));
    // One command line, so that nothing of the test comes between the last
    // key of the token and the click.
    (void)command_output("xdotool type --delay 5 " + token + " && xdotool mousemove " + secret_box +
                         " click 1 && xdotool type --delay 5 " + secret);
    const std::string both = json({token, secret}).dump();
    EXPECT_TRUE(user.wait_for("JSON.stringify(" + boxes + ") === " + json(both).dump(), 5s))
        << user.read(boxes).value_or("unreadable").dump();
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace tovik::testing

// One user's journey through the whole program, on the test desktop with a
// window manager, a stand-in tray host, the real keyring and the substitute
// SwitchBot cloud: the test flavour of tovik, driven only by clicks and keys
// sent through the X server into the real WebKitGTK popup. What the popup
// shows is read through the test flavour's script console. Beside it, what
// the popup's openings ask of the cloud.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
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

// Where the stand-in tray host says the icon was clicked, on the 1920x1080
// test screen without panels: the popup stands 6 pixels above the point.
constexpr int icon_x = 1700, icon_y = 1070;

// Keys as long as SwitchBot's, so that one paste of both is told apart.
const std::string token = "3f9c2a7d5e1b4c8a9d0e6f2b7a1c5d3e8f4a0b6c2d7e9f1a3b5c7d9e0f2a4b6c8d";
const std::string secret = "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6";

// The time at which the program signed a request, in ms since the epoch.
long long signed_at(const ReceivedRequest& request) { return std::stoll(request.header("t").value_or("0")); }

class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(watcher_.ready());
    (void)keyring_item()->delete_password();
    cloud_.set_credentials(token, secret);
  }
  void TearDown() override { (void)keyring_item()->delete_password(); }

  std::unique_ptr<ChildProcess> start(std::vector<std::string> extra = {}) {
    std::vector<std::string> env = program_environment(home_, cloud_);
    env.insert(env.end(), extra.begin(), extra.end());
    auto program = std::make_unique<ChildProcess>(std::vector<std::string>{TOVIK_PROGRAM}, env);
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

  // Clicks the tray icon, as the tray host reports a left click.
  void click_icon() { ASSERT_TRUE(watcher_.activate(icon_x, icon_y)); }

  std::vector<std::string> menu_labels() {
    std::vector<std::string> labels;
    if (auto menu = watcher_.menu()) {
      for (const MenuEntry& entry : *menu) labels.push_back(entry.label);
    }
    return labels;
  }

  std::vector<ReceivedRequest> sent(const std::string& method, const std::string& path) {
    std::vector<ReceivedRequest> out;
    for (ReceivedRequest& request : cloud_.requests()) {
      if (request.method == method && request.path == path) out.push_back(std::move(request));
    }
    return out;
  }

  std::string last_requests() {
    std::vector<ReceivedRequest> all = cloud_.requests();
    std::string out;
    for (std::size_t i = all.size() > 8 ? all.size() - 8 : 0; i < all.size(); ++i)
      out += "\n" + all[i].method + " " + all[i].path;
    return out;
  }

  struct CommandAndReread {
    ReceivedRequest command, reread;
  };

  // The first command to `device` received after the first `skipped`
  // requests, and the read of its status that followed it. The page also
  // reads statuses when the popup gains the focus, every stale one at once:
  // a read of the device signed within a second of another device's read is
  // one of those.
  std::optional<CommandAndReread> command_and_reread(const std::string& device, std::size_t skipped) {
    const std::string commands = "/v1.1/devices/" + device + "/commands";
    const std::string status = "/v1.1/devices/" + device + "/status";
    std::vector<ReceivedRequest> all = cloud_.requests();
    auto command = std::find_if(all.begin() + static_cast<std::ptrdiff_t>(std::min(skipped, all.size())),
                                all.end(), [&](const ReceivedRequest& r) { return r.path == commands; });
    if (command == all.end()) return std::nullopt;
    const auto is_status_read = [](const ReceivedRequest& r) {
      return r.method == "GET" && r.path.starts_with("/v1.1/devices/") && r.path.ends_with("/status");
    };
    for (auto read = command + 1; read != all.end(); ++read) {
      if (read->path != status) continue;
      const bool accompanied = std::any_of(command + 1, all.end(), [&](const ReceivedRequest& other) {
        return is_status_read(other) && other.path != status &&
               std::abs(signed_at(other) - signed_at(*read)) < 1000;
      });
      if (!accompanied) return CommandAndReread{*command, *read};
    }
    return std::nullopt;
  }

  bool keyring_holds_pair() {
    return command_output("secret-tool search service app.tovik.desktop 2>&1")
               .find("attribute.account = switchbot-credentials") != std::string::npos;
  }

  FakeSniWatcher watcher_;
  SubstituteCloud cloud_;
  ScratchHome home_;
};

// Script text: a watch that notes the text of every toast the page shows,
// however briefly, in the list `toasts`.
const std::string watch_toasts =
    "window.toasts = window.toasts || (new MutationObserver(() => { const t = "
    "document.querySelector('.toast')?.textContent.trim();"
    " if (t && toasts.at(-1) !== t) toasts.push(t); }).observe(document.body, { childList: true, subtree: "
    "true, "
    "characterData: true }), [])";
const std::string heading = "document.querySelector('.header h1')?.textContent";

// What the popup shows, for failure messages.
std::string on_screen(PageUser& user) {
  return user.read("document.getElementById('app').innerText.replace(/\\s+/g, ' ').slice(0, 600)")
      .value_or("(unreadable)")
      .dump();
}

std::string is(const std::string& expression, const std::string& value) {
  return "(" + expression + ") === " + json(value).dump();
}

TEST_F(Journey, FromFirstStartToSignOut) {
  auto tovik = start({"LANGUAGE=en"});
  PageUser user(*tovik);

  // 1. First start: no window, the tray icon; a click on it shows the setup
  //    screen next to the icon.
  ASSERT_TRUE(user.wait_for(is(heading, "Connect SwitchBot")));
  ASSERT_TRUE(shown(*tovik, false));
  click_icon();
  ASSERT_TRUE(shown(*tovik, true));
  std::optional<XWindow> popup = program_window(tovik->pid());
  EXPECT_EQ(popup->x, icon_x - 170);
  EXPECT_EQ(popup->y, icon_y - 560 - 6);

  // 2. One paste fills both boxes; Connect checks the pair with a signed GET
  //    of the device list, keeps it in the keyring and shows the devices and
  //    scenes.
  ASSERT_TRUE(user.click(element("input[name=token]")));
  user.paste("Token: " + token + "\nSecret key: " + secret + "\n");
  EXPECT_EQ(user.read("[...document.querySelectorAll('input.text')].map((box) => box.value)"),
            json({token, secret}));
  ASSERT_TRUE(user.click(element("button.primary", "Connect")));
  ASSERT_TRUE(
      user.wait_for(in_card("Desk Lamp", ".quick .switch") + " && !document.querySelector('.spinning')"));
  EXPECT_TRUE(user.wait_for("document.querySelector('.scenes')?.textContent.includes('Good Morning')"));
  ASSERT_FALSE(sent("GET", "/v1.1/devices").empty());
  EXPECT_EQ(sent("GET", "/v1.1/devices").front().header("Authorization"), token);
  EXPECT_TRUE(keyring_holds_pair());

  // 3. The lamp's quick toggle: on at once, "turnOn" sent over a connection
  //    that is already open, and the status read again 2.5 s later, as the
  //    program's clock tells: the test's own delays on a loaded machine
  //    (the key's tool ending, this process waiting for a turn) do not count.
  const int connections = cloud_.tls_connections();
  const std::size_t earlier = cloud_.requests().size();
  ASSERT_TRUE(user.click(in_card("Desk Lamp", ".quick .switch")));
  EXPECT_TRUE(user.wait_for(in_card("Desk Lamp", ".quick .switch") + ".checked", 2s));
  std::optional<CommandAndReread> toggle;
  ASSERT_TRUE(
      iterate_until([&] { return (toggle = command_and_reread("C0FFEE000001", earlier)).has_value(); }, 30s))
      << "no read of the lamp's status of its own after the command" << last_requests();
  EXPECT_EQ(json::parse(toggle->command.body),
            json({{"command", "turnOn"}, {"parameter", "default"}, {"commandType", "command"}}));
  EXPECT_GE(signed_at(toggle->reread) - signed_at(toggle->command), 2500);
  EXPECT_EQ(cloud_.tls_connections(), connections) << "the toggle opened a connection of its own";

  // 4. A scene runs; the lock asks before it unlocks; the scan finds the
  //    soundbar's two buttons and nothing else.
  ASSERT_TRUE(user.click(element(".scenes .chip", "Good Morning")));
  EXPECT_TRUE(iterate_until([&] { return !sent("POST", "/v1.1/scenes/SCENE-0001/execute").empty(); }, 10s));
  ASSERT_TRUE(user.click(in_card("Front Door", ".quick .switch")));
  EXPECT_TRUE(
      user.wait_for(is("document.querySelector('.toast.confirm span')?.textContent", "Unlock Front Door?")));
  EXPECT_TRUE(sent("POST", "/v1.1/devices/C0FFEE000003/commands").empty());
  ASSERT_TRUE(user.click(element(".toast.confirm .danger")));
  EXPECT_TRUE(
      iterate_until([&] { return !sent("POST", "/v1.1/devices/C0FFEE000003/commands").empty(); }, 10s));

  ASSERT_TRUE(user.click(element("[aria-label=Settings]")));
  ASSERT_TRUE(user.click(element("button", "Find custom buttons")));
  ASSERT_TRUE(user.wait_for(element("button", "Find custom buttons"), 60s)) << "the scan did not end";
  EXPECT_TRUE(
      user.wait_for("document.querySelector('.scan-box')?.textContent.includes('Soundbar: Mute, Netflix')"))
      << on_screen(user);
  ASSERT_TRUE(user.click(element(".header button")));  // back to the devices
  ASSERT_TRUE(user.click(element(".scan-box .link", "OK")));
  EXPECT_EQ(user.read(in_card("Soundbar", ".card-title") + " && 1"), json(1));

  // 5. The cloud turns hostile: each failure is worded in the page, nothing
  //    hangs, the popup stays usable and the keyring keeps the pair.
  struct Hostile {
    CloudBehaviour behaviour;
    std::string message;
  };
  const std::string unanswered =
      "No answer from SwitchBot, so the scene may not have run. Check your devices before you try again.";
  const std::vector<Hostile> hostile = {
      {CloudBehaviour::raw(429, "{}"), "Too many requests at once. Wait a moment and try again."},
      {CloudBehaviour::raw(401, "{}"),
       "SwitchBot rejected the token and secret. Check them in Settings (or today's 10,000-call limit was "
       "reached)."},
      {CloudBehaviour::envelope(500, {{"statusCode", 190}, {"message", "internal"}}),
       "The device rejected the command."},
      {CloudBehaviour::stall_before_head(), unanswered},
      {CloudBehaviour::drop_connection(), unanswered},
      {CloudBehaviour::raw(200, "<html>busy</html>"), "HTTP 200: unexpected response from SwitchBot"},
  };
  const std::string movie_night = "/v1.1/scenes/SCENE-0002/execute";
  ASSERT_TRUE(user.read(watch_toasts));
  for (const Hostile& row : hostile) {
    SCOPED_TRACE(row.message);
    const std::size_t runs = sent("POST", movie_night).size();
    cloud_.queue(row.behaviour.for_path(movie_night));
    ASSERT_TRUE(user.click(element(".scenes .chip", "Movie Night")));
    EXPECT_TRUE(user.wait_for("toasts.includes(" + json("Movie Night: " + row.message).dump() + ")", 30s))
        << user.read("toasts")->dump() << last_requests();
    EXPECT_EQ(sent("POST", movie_night).size(), runs + 1) << "one click, one request";
  }
  EXPECT_TRUE(keyring_holds_pair());
  ASSERT_TRUE(user.click(element(".scenes .chip", "Movie Night")));
  EXPECT_TRUE(iterate_until([&] { return !sent("POST", movie_night).empty(); }, 10s));

  // Choices that a restart must keep: a favourite, a hidden device.
  ASSERT_TRUE(user.click(in_card("Living Room Curtain", ".card-title")));
  ASSERT_TRUE(user.click("[..." + in_card("Living Room Curtain", ".card-foot") +
                         ".querySelectorAll('.link')].find((link) => link.textContent === 'Hide')"));
  EXPECT_TRUE(user.wait_for("!(" + in_card("Living Room Curtain", ".name") + ")"));
  ASSERT_TRUE(user.click(in_card("Bedroom Meter", ".card-title")));
  ASSERT_TRUE(user.click("[..." + in_card("Bedroom Meter", ".card-foot") +
                         ".querySelectorAll('.link')].find((link) => link.textContent === 'Favorite')"));
  EXPECT_TRUE(user.wait_for(in_card("Bedroom Meter", ".star")));

  // 6. Focus moved to another window hides the popup, and so does Escape.
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(other), "another program");
  gtk_widget_show(other);
  gtk_window_present(GTK_WINDOW(other));
  EXPECT_TRUE(shown(*tovik, false)) << "the popup stayed when another window took the focus";
  gtk_widget_destroy(other);
  click_icon();
  ASSERT_TRUE(shown(*tovik, true));
  ASSERT_TRUE(user.wait_for("document.hasFocus()"));
  PageUser::key("Escape");
  EXPECT_TRUE(shown(*tovik, false)) << "Escape did not hide the popup";

  // 7. Open at login writes and removes the autostart entry; Spanish
  //    relabels the tray's menu item.
  click_icon();
  ASSERT_TRUE(shown(*tovik, true));
  ASSERT_TRUE(user.click(element("[aria-label=Settings]")));
  ASSERT_TRUE(user.wait_for(is(heading, "Settings")));
  const fs::path autostart = home_.config_home() / "autostart" / "app.tovik.desktop.desktop";
  ASSERT_TRUE(user.click(element("input.switch:not(:checked)")));
  EXPECT_TRUE(iterate_until([&] { return fs::exists(autostart); }, 10s));
  ASSERT_TRUE(user.click(element("input.switch:checked")));
  EXPECT_TRUE(iterate_until([&] { return !fs::exists(autostart); }, 10s));
  ASSERT_TRUE(user.wait_for(element("input.switch:not(:checked)")));
  EXPECT_EQ(menu_labels(), std::vector<std::string>{"Quit Tovik"});
  const std::string language = "document.querySelector('select.language')";
  // The choice is made with the keyboard on the closed select: the arrows
  // move through the languages, Return confirms. The open list is not used:
  // its rows follow the pointer, and whether the keys reach it depends on
  // when its grab lands, which the page cannot see.
  PageUser::key("Tab");
  ASSERT_TRUE(user.wait_for("document.activeElement === " + language))
      << "Tab after the switch did not reach the language";
  const std::optional<json> steps = user.read(
      "[..." + language + ".options].findIndex((o) => o.value === 'es') - " + language + ".selectedIndex");
  ASSERT_TRUE(steps && steps->is_number_integer());
  for (int step = 0; step < steps->get<int>(); ++step) PageUser::key("Down");
  PageUser::key("Return");
  EXPECT_TRUE(user.wait_for(is(heading, "Ajustes")))
      << on_screen(user) << "\nthe select's value, the page's focus: "
      << user.read("[" + language + ".value, document.activeElement === " + language +
                   ", document.hasFocus()]")
             .value_or(nullptr)
             .dump()
      << " after " << *steps << " steps down";
  EXPECT_TRUE(
      iterate_until([&] { return menu_labels() == std::vector<std::string>{"Salir de Tovik"}; }, 10s));

  // The menu's one item ends the program with exit code 0.
  std::optional<std::vector<MenuEntry>> menu = watcher_.menu();
  ASSERT_TRUE(menu && menu->size() == 1);
  ASSERT_TRUE(watcher_.click(menu->front().id));
  EXPECT_EQ(tovik->wait_exit(15s), 0);

  // A restart finds the pair and shows the cached list at once, though the
  // cloud drops both list requests; the choices and the language stay.
  cloud_.queue(CloudBehaviour::drop_connection());
  cloud_.queue(CloudBehaviour::drop_connection());
  tovik = start({"LANGUAGE=en"});
  PageUser again(*tovik);
  EXPECT_TRUE(
      iterate_until([&] { return menu_labels() == std::vector<std::string>{"Salir de Tovik"}; }, 30s));
  click_icon();
  ASSERT_TRUE(shown(*tovik, true));
  ASSERT_TRUE(again.wait_for(in_card("Desk Lamp", ".name")));
  EXPECT_TRUE(again.wait_for(in_card("Bedroom Meter", ".star")));
  EXPECT_EQ(again.read("!!(" + in_card("Living Room Curtain", ".name") + ")"), json(false));
  EXPECT_TRUE(again.wait_for("document.querySelector('[aria-label=Ajustes]')"));
  ASSERT_TRUE(again.click(in_card("Soundbar", ".card-title")));
  // The click is the user's, so the card opens once the page has it.
  ASSERT_TRUE(again.wait_for(in_card("Soundbar", ".card-body")));
  EXPECT_EQ(
      again.read("[..." + in_card("Soundbar", ".card-body") +
                 ".querySelectorAll('.custom-btn, .button-grid button')].map((b) => b.textContent.trim())"),
      json({"Mute", "Netflix"}));

  // 8. Signing out removes the pair from the keyring and returns to setup.
  ASSERT_TRUE(again.click(element("[aria-label=Ajustes]")));
  ASSERT_TRUE(again.click(element("button", "Cambiar token / cerrar sesión")));
  EXPECT_TRUE(again.wait_for(is(heading, "Conectar SwitchBot")));
  EXPECT_FALSE(keyring_holds_pair());
  menu = watcher_.menu();
  ASSERT_TRUE(menu && menu->size() == 1);
  ASSERT_TRUE(watcher_.click(menu->front().id));
  EXPECT_EQ(tovik->wait_exit(15s), 0);
}

// A press whose connection the cloud drops after reading the command: the
// command arrives once, whatever connections wait in the pool, and the page
// says, in the user's language, that it may not have reached the device,
// showing nothing as sent.
TEST_F(Journey, APressWhoseConnectionDiesArrivesOnceAndIsToldAsMaybeLost) {
  ASSERT_TRUE(std::holds_alternative<StoreOk>(keyring_item()->write_password(stored_text({token, secret}))));
  auto tovik = start({"LANGUAGE=es"});
  PageUser user(*tovik);
  const std::string power_on = in_card("Living Room TV", ".quick button[title=On]");
  ASSERT_TRUE(user.wait_for(power_on + " && !document.querySelector('.spinning')"));
  click_icon();
  ASSERT_TRUE(shown(*tovik, true));
  // The opening's warm-up leaves a connection in the pool beside those of
  // the list and status reads.
  ASSERT_TRUE(iterate_until([&] { return cloud_.head_requests() > 0; }));
  const std::string commands = "/v1.1/devices/01-202401010000-00000001/commands";
  for (int time = 0; time < 3; ++time)
    cloud_.queue(CloudBehaviour::drop_used_connection().for_path(commands));
  ASSERT_TRUE(user.read(watch_toasts));
  ASSERT_TRUE(user.click(power_on));
  const std::string told =
      "Living Room TV: SwitchBot no respondió, así que puede que el comando no haya llegado "
      "al dispositivo. Compruébalo antes de volver a intentarlo.";
  EXPECT_TRUE(user.wait_for("toasts.includes(" + json(told).dump() + ")", 30s))
      << user.read("toasts")->dump() << last_requests();
  ASSERT_EQ(sent("POST", commands).size(), 1u) << last_requests();
  // A second copy would come within this bound; waiting can make the check
  // miss one, never fail a sound program.
  EXPECT_FALSE(iterate_until([&] { return sent("POST", commands).size() != 1; }, 1500ms)) << last_requests();
  EXPECT_EQ(user.read("toasts"), json({told})) << "something was shown as sent";
}

// The status reads of openings of the popup: the web view tells the page of
// one opening with several focus events, and each may find the reads of the
// others in flight. However many there are, an opening with every status
// stale reads each device once.
TEST_F(Journey, EachOpeningReadsEachStaleStatusOnce) {
  ASSERT_TRUE(std::holds_alternative<StoreOk>(keyring_item()->write_password(stored_text({token, secret}))));
  const std::vector<std::string> reads = {
      "/v1.1/devices/C0FFEE000001/status", "/v1.1/devices/C0FFEE000002/status",
      "/v1.1/devices/C0FFEE000003/status", "/v1.1/devices/C0FFEE000004/status"};
  // The reads at start-up and at the first opening fail, so that each
  // opening finds every status stale.
  const CloudBehaviour offline =
      CloudBehaviour::envelope(200, {{"statusCode", 161}, {"message", "device offline"}});
  for (int time = 0; time < 2; ++time) {
    for (const std::string& path : reads) cloud_.queue(offline.for_path(path));
  }
  auto counts = [&] {
    std::vector<std::size_t> out;
    for (const std::string& path : reads) out.push_back(sent("GET", path).size());
    return out;
  };
  auto tovik = start({"LANGUAGE=en"});
  PageUser user(*tovik);
  ASSERT_TRUE(user.wait_for(in_card("Desk Lamp", ".name") + " && !document.querySelector('.spinning')"));
  ASSERT_EQ(counts(), std::vector<std::size_t>(reads.size(), 1));

  for (std::size_t opening = 2; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    click_icon();
    ASSERT_TRUE(shown(*tovik, true));
    const std::vector<std::size_t> once(reads.size(), opening);
    EXPECT_TRUE(iterate_until([&] { return counts() == once; })) << ::testing::PrintToString(counts());
    // A read too many would come within this bound; waiting can make the
    // check miss one, never fail a sound page.
    EXPECT_FALSE(iterate_until([&] { return counts() != once; }, 1500ms))
        << ::testing::PrintToString(counts());
    PageUser::key("Escape");
    ASSERT_TRUE(shown(*tovik, false));
  }
}

// Every Escape on the shown popup closes it, also the first one after an
// opening that follows a close by Escape; and the next click on the icon
// opens it again.
TEST_F(Journey, EscapeClosesThePopupAtEveryOpening) {
  auto tovik = start({"LANGUAGE=en"});
  PageUser user(*tovik);
  ASSERT_TRUE(user.wait_for(is(heading, "Connect SwitchBot")));
  for (int opening = 1; opening <= 20; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    click_icon();
    ASSERT_TRUE(shown(*tovik, true));
    // As the user sees it before pressing the key: on screen, with the
    // keyboard's focus, and the page told so.
    ASSERT_TRUE(iterate_until([&] {
      std::optional<XWindow> popup = program_window(tovik->pid());
      return popup && focused_window() == popup->id;
    })) << "the popup took no focus";
    ASSERT_TRUE(user.wait_for("document.hasFocus()"));
    PageUser::key("Escape");
    ASSERT_TRUE(shown(*tovik, false)) << "Escape did not close the popup";
  }
  click_icon();
  EXPECT_TRUE(shown(*tovik, true)) << "the click after the last Escape did not open the popup";
}

}  // namespace
}  // namespace tovik::testing

// setup_tray and handle_menu_event against a stand-in application and a
// stand-in StatusNotifierWatcher on the test's own desktop. The tray icon
// lasts as long as its process, so each case needs a process of its own, as
// ctest runs them (run the binary with --gtest_filter naming one case).
#include "lib/setup_tray.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop-fixture/gtk_test_desktop.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "lib/popup_window.h"

namespace tovik {

// The popup window's click handler, which belongs to the shell, is stood in
// for here: this test looks only at what reaches it.
std::vector<TrayEvent> clicks_seen;
// Defined outside the unnamed namespace, because the call in setup_tray.cpp has to link to it.
void handle_tray_click(AppServices&, const TrayEvent& event) { clicks_seen.push_back(event); }

namespace {

using namespace std::chrono_literals;
using testing::FakeSniWatcher;
using testing::iterate_until;
using Labels = std::vector<std::string>;

// Set up while the globals are initialised, so that the desktop is there before a test body uses
// GTK.
testing::DesktopEnvironment& test_desktop = testing::use_gtk_test_desktop({.window_manager = false});

// Thrown in place of ending the process, so that a test can catch it and read the exit code.
struct ExitNow {
  int code;
};

// Records what setup_tray and the menu handler ask of the application. Registration is counted and
// then passed on to AppServices, so the real rule about which labels stand is what the tests see.
// request_exit answers with loop_running: true means the loop took the request, false sends
// handle_menu_event on to exit_now.
class FakeApp : public AppServices {
 public:
  Window* window(std::string_view) override { return nullptr; }
  void register_tray_labels(TrayLabels labels) override {
    ++registrations;
    AppServices::register_tray_labels(std::move(labels));
  }
  bool request_exit(int code) override {
    exit_requests.push_back(code);
    return loop_running;
  }
  [[noreturn]] void exit_now(int code) override { throw ExitNow{code}; }

  int registrations = 0;
  std::vector<int> exit_requests;
  bool loop_running = true;
};

// The icon's handlers hold a reference to app_, and setup_tray keeps the icon until the process
// ends, past the life of this fixture. That is why two cases cannot share a process.
class SetupTray : public ::testing::Test {
 protected:
  void SetUp() override { clicks_seen.clear(); }

  std::unique_ptr<FakeSniWatcher> watcher_;
  FakeApp app_;
};

TEST_F(SetupTray, BuildsTheIconWithItsMenuAndWiresBothHandlers) {
  watcher_ = std::make_unique<FakeSniWatcher>();
  ASSERT_TRUE(watcher_->ready());
  auto done = setup_tray(app_);
  ASSERT_TRUE(done.ok()) << done.error().message;
  ASSERT_TRUE(watcher_->wait_registered());

  // The values are in GVariant's text form, hence the inner quotes. The tooltip's four parts are
  // an icon name, a list of pixmaps, the title and the text; only the title is set.
  EXPECT_EQ(watcher_->shown_properties(), (std::map<std::string, std::string>{
                                              {"Id", "'tray'"},
                                              {"Category", "'ApplicationStatus'"},
                                              {"Status", "'Active'"},
                                              {"ToolTip", "('', @a(iiay) [], 'Tovik', '')"},
                                              {"ItemIsMenu", "false"},
                                          }));
  auto pixmap = watcher_->icon();
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->width, 44);
  EXPECT_EQ(pixmap->height, 44);
  // Starts as the size check, 44 * 44 * 4 = 7744 bytes, so the loop is skipped for a buffer of
  // another length. Each pixel is four bytes, alpha first: i holds alpha, i + 1 to i + 3 the
  // colour. At least one alpha must be non-zero, or a wholly transparent image would pass as
  // black.
  bool all_black = pixmap->argb.size() == 44 * 44 * 4;
  bool some_visible = false;
  for (std::size_t i = 0; all_black && i < pixmap->argb.size(); i += 4) {
    all_black = pixmap->argb[i + 1] == 0 && pixmap->argb[i + 2] == 0 && pixmap->argb[i + 3] == 0;
    some_visible = some_visible || pixmap->argb[i] != 0;
  }
  EXPECT_TRUE(all_black && some_visible) << "not a black glyph on transparency";

  EXPECT_EQ(watcher_->wait_menu_labels({"Quit Tovik"}), Labels{"Quit Tovik"});
  ASSERT_EQ(app_.registrations, 1);
  ASSERT_NE(app_.tray_labels(), nullptr);
  // Relabelling through the registered item must change the menu on show, which proves that both
  // are the same item.
  EXPECT_TRUE(app_.tray_labels()->quit_item->set_text("Salir de Tovik"));
  EXPECT_EQ(watcher_->wait_menu_labels({"Salir de Tovik"}), Labels{"Salir de Tovik"});

  ASSERT_TRUE(watcher_->activate(1900, 1070));
  ASSERT_TRUE(iterate_until([] { return !clicks_seen.empty(); }));
  EXPECT_EQ(clicks_seen[0].button, MouseButton::left);
  EXPECT_EQ(clicks_seen[0].state, ButtonState::up);
  EXPECT_TRUE(app_.exit_requests.empty()) << "a click on the icon asked to exit";

  // The relabelled item still carries the id "quit".
  auto menu = watcher_->menu();
  ASSERT_TRUE(menu && menu->size() == 1);
  ASSERT_TRUE(watcher_->click(menu->front().id));
  ASSERT_TRUE(iterate_until([&] { return !app_.exit_requests.empty(); }));
  // One request with code 0 and no more: loop_running is true, so exit_now, which would throw, is
  // not reached.
  EXPECT_EQ(app_.exit_requests, std::vector<int>{0});
}

// The first registration wins: setup_tray registers its own item second, and tray_labels() must
// still give the earlier one. The menu is built from setup_tray's item all the same, so it shows
// "Quit Tovik".
TEST_F(SetupTray, LabelsRegisteredEarlierStand) {
  watcher_ = std::make_unique<FakeSniWatcher>();
  ASSERT_TRUE(watcher_->ready());
  struct Earlier : MenuItem {
    bool set_text(std::string_view) override { return true; }
  };
  auto earlier = std::make_shared<Earlier>();
  app_.register_tray_labels(TrayLabels{.quit_item = earlier});

  ASSERT_TRUE(setup_tray(app_).ok());
  ASSERT_TRUE(watcher_->wait_registered());
  EXPECT_EQ(app_.tray_labels()->quit_item, earlier);
  EXPECT_EQ(watcher_->wait_menu_labels({"Quit Tovik"}), Labels{"Quit Tovik"});
}

// The watcher is running but turns the item down, so the error has to come back out of setup_tray
// with the reason in its message.
TEST_F(SetupTray, ATrayThatCannotBeMadeIsAnError) {
  watcher_ = std::make_unique<FakeSniWatcher>(FakeSniWatcher::Mode::refuse_items);
  ASSERT_TRUE(watcher_->ready());
  auto done = setup_tray(app_);
  ASSERT_FALSE(done.ok()) << "a refused registration was taken for a tray";
  EXPECT_NE(done.error().message.find("items refused"), std::string::npos) << done.error().message;
}

TEST(HandleMenuEvent, OnlyQuitEndsTheProgramWithCodeZero) {
  // The id is matched whole and byte for byte, so case, spaces and a trailing NUL each make it
  // another id. The length 5 keeps that NUL in the view; built from the literal alone, the view
  // would end after "quit" and match.
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"quit", true},   {"Quit", false}, {"quit ", false},
      {" quit", false}, {"", false},     {std::string_view("quit\0", 5), false},
      {"tray", false}};
  for (const auto& [id, quits] : cases) {
    FakeApp app;
    handle_menu_event(app, id);
    EXPECT_EQ(app.exit_requests, quits ? std::vector<int>{0} : std::vector<int>{}) << "id \"" << id << '"';
  }
}

TEST(HandleMenuEvent, ExitsAtOnceWhenTheLoopIsGone) {
  FakeApp app;
  // request_exit now returns false, so the handler must fall back to exit_now, which throws here;
  // reaching FAIL means that it returned instead.
  app.loop_running = false;
  try {
    handle_menu_event(app, "quit");
    FAIL() << "the process went on";
  } catch (const ExitNow& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  // The orderly exit was still asked for, once, before the immediate one.
  EXPECT_EQ(app.exit_requests, std::vector<int>{0});
}

}  // namespace
}  // namespace tovik

// The tray facility as a StatusNotifierItem, seen by a stand-in watcher on
// the test's own desktop.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop-fixture/gtk_test_desktop.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "lib/shell/tray.h"
#include "shell/gtk/gtk_test_support.h"

namespace tovik {
namespace {

using namespace std::chrono_literals;
using testing::FakeSniWatcher;
using testing::iterate_until;

// These tests build a tray icon through the public functions and then act as the desktop's host:
// they read its D-Bus properties, call its methods and click its exported menu. A watcher has to
// be ready before the icon is built, because build_tray_icon otherwise turns to the XEmbed
// fallback. Each test then waits for the registration before it asks the watcher about the item.
// What the icon reports back is collected in the fixture's vectors, so a test runs iterate_until
// before it checks an expected event or choice.
testing::DesktopEnvironment& test_desktop = testing::use_gtk_test_desktop({.window_manager = false});

// The icon's callbacks capture the fixture and write to its vectors. Each test keeps the icon in a
// local variable, so it is gone before the fixture is.
class SniTray : public ::testing::Test {
 protected:
  void SetUp() override {
    watcher_ = std::make_unique<FakeSniWatcher>();
    ASSERT_TRUE(watcher_->ready());
  }

  // The quit item is kept so that a test can relabel it after the menu is built. A failed build is
  // recorded and gives null; the checks are EXPECT ones because ASSERT cannot be used in a
  // function that returns a value.
  std::shared_ptr<TrayIcon> build(const RgbaImage* image, bool menu_on_left_click = false) {
    auto item = create_tray_menu_item("quit", "Quit Tovik");
    EXPECT_TRUE(item.ok());
    quit_item_ = item.value();
    auto menu = create_tray_menu({quit_item_});
    EXPECT_TRUE(menu.ok());
    auto icon = build_tray_icon(TrayIconSpec{
        .id = "facility-test",
        .image = image,
        .tooltip = "A test item",
        .menu = menu.value(),
        .menu_on_left_click = menu_on_left_click,
        .on_icon_event = [this](const TrayEvent& event) { events_.push_back(event); },
        .on_menu_event = [this](std::string_view id) { choices_.emplace_back(id); },
    });
    EXPECT_TRUE(icon.ok()) << icon.error().message;
    return icon.ok() ? icon.value() : nullptr;
  }

  std::unique_ptr<FakeSniWatcher> watcher_;
  std::shared_ptr<TrayMenuItem> quit_item_;
  std::vector<TrayEvent> events_;
  std::vector<std::string> choices_;
};

TEST_F(SniTray, RegistersAndShowsWhatTheHostReads) {
  // Two pixels whose channels all differ, to pin the ARGB order.
  const RgbaImage image{.width = 2, .height = 1, .pixels = {10, 20, 30, 40, 50, 60, 70, 80}};
  auto icon = build(&image);
  ASSERT_TRUE(watcher_->wait_registered());

  // The whole map is compared, so a property too many fails as well as a wrong one. The tooltip
  // text belongs in the third field, with the icon name, pixmaps and last field empty.
  EXPECT_EQ(watcher_->shown_properties(), (std::map<std::string, std::string>{
                                              {"Id", "'facility-test'"},
                                              {"Category", "'ApplicationStatus'"},
                                              {"Status", "'Active'"},
                                              {"ToolTip", "('', @a(iiay) [], 'A test item', '')"},
                                              {"ItemIsMenu", "false"},
                                          }));
  auto pixmap = watcher_->icon();
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->width, 2);
  EXPECT_EQ(pixmap->height, 1);
  // Alpha moves to the front of each pixel and the colours keep their order: 10, 20, 30, 40
  // becomes 40, 10, 20, 30.
  EXPECT_EQ(pixmap->argb, (std::vector<std::uint8_t>{40, 10, 20, 30, 80, 50, 60, 70}));

  // This is the last reference to the icon, so dropping it must take the item off the bus and
  // leave the property unreadable.
  icon.reset();
  EXPECT_FALSE(watcher_->property("Id")) << "the item outlived its handle";
}

TEST_F(SniTray, AnItemWithTheMenuOnLeftClickIsAMenuToTheHost) {
  auto icon = build(nullptr, true);
  ASSERT_TRUE(watcher_->wait_registered());
  EXPECT_EQ(watcher_->property("ItemIsMenu"), "true");
}

TEST_F(SniTray, UnusableImageLeavesTheIconWithoutOne) {
  // Two by two pixels at four bytes each need 16 bytes, and this image has 4. The empty one fails
  // on its zero width and height instead.
  const RgbaImage short_of_pixels{.width = 2, .height = 2, .pixels = {0, 0, 0, 255}};
  const RgbaImage empty{};
  for (const RgbaImage* image : {static_cast<const RgbaImage*>(nullptr), &short_of_pixels, &empty}) {
    auto icon = build(image);
    ASSERT_TRUE(watcher_->wait_registered());
    auto pixmap = watcher_->icon();
    ASSERT_TRUE(pixmap);
    EXPECT_TRUE(pixmap->argb.empty());
  }
}

TEST_F(SniTray, HostCallsBecomeReleasesAtAZeroSizeRectangle) {
  auto icon = build(nullptr);
  ASSERT_TRUE(watcher_->wait_registered());
  ASSERT_TRUE(watcher_->activate(1500, 1060));
  // The negative coordinate checks that positions are passed on as signed values.
  ASSERT_TRUE(watcher_->secondary_activate(-20, 7));
  ASSERT_TRUE(watcher_->context_menu(300, 400));
  ASSERT_TRUE(iterate_until([&] { return events_.size() >= 3; }));

  struct Expected {
    MouseButton button;
    int32_t x;
    int32_t y;
  };
  const std::vector<Expected> expected = {
      {MouseButton::left, 1500, 1060}, {MouseButton::middle, -20, 7}, {MouseButton::right, 300, 400}};
  // The wait above ends at three events or more, so the exact count is checked here to catch a
  // surplus one before the loop compares them in order.
  ASSERT_EQ(events_.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TrayEvent& event = events_[i];
    EXPECT_EQ(event.kind, TrayEventKind::click);
    EXPECT_EQ(event.button, expected[i].button);
    EXPECT_EQ(event.state, ButtonState::up);
    // The position is a variant, and get_if gives null when it holds logical rather than physical
    // units.
    auto* position = std::get_if<PhysicalPosition>(&event.rect.position);
    auto* size = std::get_if<PhysicalSize>(&event.rect.size);
    ASSERT_TRUE(position && size) << "event " << i << " is not in physical pixels";
    EXPECT_EQ(position->x, expected[i].x);
    EXPECT_EQ(position->y, expected[i].y);
    // The host's call carries a point and no extent, hence the zero size.
    EXPECT_EQ(size->width, 0u);
    EXPECT_EQ(size->height, 0u);
  }
  EXPECT_TRUE(choices_.empty()) << "an icon click chose a menu item";

  // ContextMenu is how a host without a menu of its own asks for ours.
  std::vector<testing::ShownMenuItem> shown;
  EXPECT_TRUE(iterate_until([&] { return !(shown = testing::shown_menu_items()).empty(); }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].label, "Quit Tovik");
}

TEST_F(SniTray, MenuLabelFollowsTheItemAndAClickNamesIt) {
  auto icon = build(nullptr);
  ASSERT_TRUE(watcher_->wait_registered());
  using Labels = std::vector<std::string>;
  EXPECT_EQ(watcher_->wait_menu_labels({"Quit Tovik"}), Labels{"Quit Tovik"});

  // An underscore would otherwise mark a mnemonic in the host's menu.
  const std::vector<std::pair<std::string, std::string>> relabels = {{"Salir de Tovik", "Salir de Tovik"},
                                                                     {"Tovik_beenden", "Tovik__beenden"}};
  for (const auto& [text, exported] : relabels) {
    EXPECT_TRUE(quit_item_->set_text(text));
    EXPECT_EQ(watcher_->wait_menu_labels({exported}), Labels{exported});
  }
  // The bytes 0xff and 0xfe never occur in UTF-8. The text must be refused and the previous label
  // must stay exported, which the next line checks.
  EXPECT_FALSE(quit_item_->set_text("\xff\xfe"));
  EXPECT_EQ(watcher_->wait_menu_labels({"Tovik__beenden"}), Labels{"Tovik__beenden"});

  auto menu = watcher_->menu();
  ASSERT_TRUE(menu && menu->size() == 1);
  // The host clicks by the id it read from the exported menu, while the choice must arrive under
  // the item's own id, "quit".
  ASSERT_TRUE(watcher_->click(menu->front().id));
  ASSERT_TRUE(iterate_until([&] { return !choices_.empty(); }));
  EXPECT_EQ(choices_, std::vector<std::string>{"quit"});
  EXPECT_TRUE(events_.empty());
}

// The icon is built once and kept throughout, so the second registration has to come from the item
// itself when a new watcher appears.
TEST_F(SniTray, RegistersAgainWithANewWatcher) {
  auto icon = build(nullptr);
  ASSERT_TRUE(watcher_->wait_registered());
  // The assignment below creates the new watcher before it destroys the old object, so without
  // this stop both would run at once.
  watcher_->process().stop();
  watcher_ = std::make_unique<FakeSniWatcher>();
  ASSERT_TRUE(watcher_->ready());
  ASSERT_TRUE(watcher_->wait_registered());
  EXPECT_EQ(watcher_->property("Id"), "'facility-test'");
}

}  // namespace
}  // namespace tovik

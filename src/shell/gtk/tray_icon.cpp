// Building the tray icon: a StatusNotifierItem where a watcher is on the
// session bus, an XEmbed icon otherwise.
#include "lib/shell/tray.h"

#include <chrono>
#include <memory>

#include "shell/gtk/sni_item.h"
#include "shell/gtk/tray_error.h"
#include "shell/gtk/tray_menu.h"
#include "shell/gtk/xembed_icon.h"

namespace tovik {
namespace {

// How long an XEmbed tray may take to embed the icon: at login the panel may
// start a little after the program.
constexpr std::chrono::seconds xembed_tray_wait{10};

bool usable(const RgbaImage* image) {
  return image != nullptr && image->width > 0 && image->height > 0 &&
         image->pixels.size() == std::size_t{image->width} * image->height * 4;
}

class GtkTrayIcon final : public TrayIcon {
 public:
  GtkTrayIcon(std::shared_ptr<GtkTrayMenu> menu, SniItemPtr sni, XembedIconPtr xembed)
      : menu_(std::move(menu)), sni_(std::move(sni)), xembed_(std::move(xembed)) {}
  ~GtkTrayIcon() override {
    if (menu_) menu_->set_on_choice(nullptr);
  }
  GtkTrayIcon(const GtkTrayIcon&) = delete;
  GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

 private:
  std::shared_ptr<GtkTrayMenu> menu_;
  SniItemPtr sni_;
  XembedIconPtr xembed_;
};

}  // namespace

Result<std::shared_ptr<TrayIcon>, SystemError> build_tray_icon(const TrayIconSpec& spec) {
  std::shared_ptr<GtkTrayMenu> menu;
  if (spec.menu) {
    menu = std::dynamic_pointer_cast<GtkTrayMenu>(spec.menu);
    if (!menu) return tray_error("menu of another backend");
    menu->set_on_choice(spec.on_menu_event);
  }
  // An image the tray cannot show leaves the icon without one.
  const RgbaImage* image = usable(spec.image) ? spec.image : nullptr;

  auto sni = start_sni_item(spec, image, menu.get());
  if (!sni.ok()) {
    if (menu) menu->set_on_choice(nullptr);
    return std::move(sni).error();
  }
  XembedIconPtr xembed;
  if (!sni.value()) {
    xembed = start_xembed_icon(spec, image, menu.get());
    // Without a tray the icon would never show, and the program could be
    // neither reached nor quit.
    if (!wait_until_embedded(*xembed, xembed_tray_wait)) {
      if (menu) menu->set_on_choice(nullptr);
      return tray_error(
          "no system tray took the icon: neither a StatusNotifierItem host nor an XEmbed tray is running");
    }
  }
  return std::shared_ptr<TrayIcon>(
      std::make_shared<GtkTrayIcon>(menu, std::move(sni).value(), std::move(xembed)));
}

}  // namespace tovik

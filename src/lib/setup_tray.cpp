#include "lib/setup_tray.h"

#include <memory>

#include "config/tray_icon.h"
#include "lib/popup_window.h"
#include "lib/shell/tray.h"
#include "platform/png.h"

namespace tovik {

Result<Done, SystemError> setup_tray(AppServices& app) {
  auto item = create_tray_menu_item("quit", "Quit Tovik");
  if (!item.ok()) return std::move(item).error();
  auto menu = create_tray_menu({item.value()});
  if (!menu.ok()) return std::move(menu).error();
  app.register_tray_labels(TrayLabels{.quit_item = item.value()});

  auto image = decode_png(tray_icon_png());
  if (!image.ok()) return std::move(image).error();
  auto icon = build_tray_icon(TrayIconSpec{
      .id = "tray",
      .image = &image.value(),
      .tooltip = "Tovik",
      .menu = menu.value(),
      .menu_on_left_click = false,
      .on_icon_event = [&app](const TrayEvent& event) { handle_tray_click(app, event); },
      .on_menu_event = [&app](std::string_view item_id) { handle_menu_event(app, item_id); },
  });
  if (!icon.ok()) return std::move(icon).error();

  // The icon lives as long as its handle, and it must last as long as the
  // process. The holder is never destroyed, so no tray code runs at exit
  // after GTK has gone.
  static auto& kept = *new std::shared_ptr<TrayIcon>();
  kept = std::move(icon).value();
  return Done{};
}

void handle_menu_event(AppServices& app, std::string_view item_id) {
  if (item_id != "quit") return;
  if (!app.request_exit(0)) app.exit_now(0);
}

}  // namespace tovik

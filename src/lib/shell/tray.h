// The system tray facility: a tray icon with a menu of plain items. Made and
// used on the UI thread only. Linux: a StatusNotifierItem with a dbusmenu
// menu, falling back to an XEmbed icon when no watcher is on the bus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/system_error.h"
#include "lib/shell/app_services.h"
#include "lib/shell/tray_event.h"
#include "platform/png.h"

namespace tovik {

// A plain command item: enabled, no accelerator, no check mark or icon.
class TrayMenuItem : public MenuItem {
 public:
  virtual const std::string& id() const = 0;
};

class TrayMenu {
 public:
  virtual ~TrayMenu() = default;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
};

struct TrayIconSpec {
  std::string id;
  const RgbaImage* image = nullptr;  // null: no image
  std::string tooltip;
  std::shared_ptr<TrayMenu> menu;
  bool menu_on_left_click = false;
  std::function<void(const TrayEvent&)> on_icon_event;
  std::function<void(std::string_view item_id)> on_menu_event;
};

Result<std::shared_ptr<TrayMenuItem>, SystemError> create_tray_menu_item(std::string id, std::string text);
Result<std::shared_ptr<TrayMenu>, SystemError> create_tray_menu(
    const std::vector<std::shared_ptr<TrayMenuItem>>& items);
// The icon stays in the tray for as long as the returned handle lives.
Result<std::shared_ptr<TrayIcon>, SystemError> build_tray_icon(const TrayIconSpec& spec);

}  // namespace tovik

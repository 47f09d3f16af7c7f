// A StatusNotifierItem: the tray icon as desktops with a D-Bus tray host
// (KDE Plasma, GNOME's AppIndicator extension, XFCE, waybar, …) show it.
// Private to the GTK tray backend.
#pragma once

#include <memory>

#include "lib/shell/tray.h"
#include "shell/gtk/tray_menu.h"

namespace tovik {

class SniItem;

struct SniItemDeleter {
  void operator()(SniItem* item) const;
};
using SniItemPtr = std::unique_ptr<SniItem, SniItemDeleter>;

// Exports the item and registers it with the StatusNotifierWatcher. A null
// item (not an error) means there is no session bus or no watcher on it, so
// the caller can fall back to another kind of tray icon.
Result<SniItemPtr, SystemError> start_sni_item(const TrayIconSpec& spec, const RgbaImage* image,
                                               GtkTrayMenu* menu);

}  // namespace tovik

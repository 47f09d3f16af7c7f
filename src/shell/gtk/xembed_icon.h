// The tray icon as an XEmbed status icon, for X11 desktops whose panel has
// no StatusNotifierItem host. Private to the GTK tray backend.
#pragma once

#include <chrono>
#include <memory>

#include "lib/shell/tray.h"
#include "shell/gtk/tray_menu.h"

namespace tovik {

class XembedIcon;

struct XembedIconDeleter {
  void operator()(XembedIcon* icon) const;
};
using XembedIconPtr = std::unique_ptr<XembedIcon, XembedIconDeleter>;

XembedIconPtr start_xembed_icon(const TrayIconSpec& spec, const RgbaImage* image, GtkTrayMenu* menu);

// Runs the main context until an XEmbed tray has taken the icon, or the time
// is up; false: no tray took it.
bool wait_until_embedded(XembedIcon& icon, std::chrono::milliseconds limit);

}  // namespace tovik

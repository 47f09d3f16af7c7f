// Private to the GTK tray backend and its tests: building the tray icon with
// a given time for an XEmbed tray to take it, so that a test of the case
// where none does need not wait the program's own ten seconds.
#pragma once

#include <chrono>
#include <memory>

#include "lib/shell/tray.h"

namespace tovik {

Result<std::shared_ptr<TrayIcon>, SystemError> build_tray_icon_within(const TrayIconSpec& spec,
                                                                      std::chrono::milliseconds tray_wait);

}  // namespace tovik

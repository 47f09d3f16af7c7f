// The tray icon over a given Shell_NotifyIconW, for the tests: no real
// notification area can be made to let a call time out while it takes the
// icon, as a busy one does. Private to the Win32 shell.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <memory>

#include "lib/shell/tray.h"

namespace tovik {

// Shell_NotifyIconW's answer as a bool; the icon's data as the call takes it.
using ShellNotify = std::function<bool(DWORD message, NOTIFYICONDATAW& data)>;

// build_tray_icon, with every call to the notification area made through
// `notify`.
Result<std::shared_ptr<TrayIcon>, SystemError> build_tray_icon_over(const TrayIconSpec& spec,
                                                                    ShellNotify notify);

}  // namespace tovik

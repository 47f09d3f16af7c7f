// The options the host hands the installed runtime's own entry point, which
// is not documented to take none: the runtime's defaults, and the runtime
// version the host's declarations were written against. Private to the
// Win32 shell.
#pragma once

#include "shell/win32/com.h"
#include "shell/win32/webview2.h"

namespace tovik {

// The runtime release whose published layout webview2.h follows.
inline constexpr wchar_t webview2_target_version[] = L"123.0.2420.47";

ComRef<webview2::ICoreWebView2EnvironmentOptions> make_environment_options();

}  // namespace tovik

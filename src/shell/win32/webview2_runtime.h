// Where the WebView2 runtime is found and how an environment is made with
// it: through WebView2Loader.dll beside the program when it is there, else
// through the installed runtime's own entry point. Private to the Win32
// shell.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "shell/win32/webview2.h"

namespace tovik {

struct WebView2Runtime {
  webview2::CreateEnvironmentWithOptions loader_create = nullptr;
  webview2::CreateEnvironmentWithOptionsInternal runtime_create = nullptr;
};

// Nothing when no runtime is installed (or no entry point can be had).
std::optional<WebView2Runtime> find_webview2_runtime();

// Starts making the environment; the handler hears the outcome on this
// thread, through its message loop.
HRESULT create_webview2_environment(
    const WebView2Runtime& runtime, const std::wstring& user_data_folder,
    webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// What the user reads when no runtime is found.
inline constexpr char webview2_missing_message[] =
    "Tovik needs the Microsoft Edge WebView2 Runtime to show its window, and it is not installed.\n\n"
    "Install the WebView2 Runtime (the \"Evergreen\" runtime) from Microsoft: "
    "https://developer.microsoft.com/microsoft-edge/webview2/ \u2014 then start Tovik again.";

// What follows the description of a failure of the web view, for the user.
inline constexpr char webview2_failure_advice[] =
    ".\n\nStart Tovik again. If this keeps happening, reinstall the Microsoft Edge WebView2 Runtime.";

}  // namespace tovik

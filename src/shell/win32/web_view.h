// The web view of window "main" on WebView2: the page files served from
// memory on the app's own origin with the security policy, storage kept from
// run to run, no navigation away from the app's origin, new-window links
// handed to the link opener, and the bridge over web messages. Private to
// the Win32 shell.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "lib/shell/app_shell.h"
#include "shell/win32/popup_window.h"
#include "shell/win32/webview2_runtime.h"

namespace tovik {

// The page's origin: WebView2 lets a host answer requests for a name of its
// own on plain http.
inline constexpr char app_origin[] = "http://tovik.localhost";

// What the web view's callbacks need; it must outlive the web view.
struct WebViewHost {
  ShellContext context;
  MessageHandler on_message;
};

class PopupWebView : public PopupContent {
 public:
  // Closes the web view and waits, a few seconds at most, for its browser
  // process to end: what the page stored reaches the disk only then.
  virtual void close() = 0;
};

// Starts making the web view inside `window` and loading the page; both
// finish later, through the message loop. A failure on the way reaches
// `on_failure` with its description.
std::unique_ptr<PopupWebView> start_web_view(const WebView2Runtime& runtime, WebViewHost& host, HWND window,
                                             std::function<void(const std::string&)> on_failure);

}  // namespace tovik

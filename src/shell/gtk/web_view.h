// The web view of window "main": the page files served from memory under the
// app's own scheme with the security policy, storage kept from run to run,
// no navigation away from the app's origin, new-window links handed to the
// link opener, the bridge, and the page loaded again when its web process
// dies.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "lib/shell/app_shell.h"
#include "lib/shell/page_restarts.h"

namespace tovik {

// The page's origin, and the scheme that serves it.
inline constexpr char app_scheme[] = "tovik";
inline constexpr char app_origin[] = "tovik://localhost";

// What the web view's callbacks need; it must outlive the web view.
struct WebViewHost {
  ShellContext context;
  MessageHandler on_message;
  WebKitWebView* view = nullptr;
  // Whether the folder of the page's storage could be written at start-up.
  bool storage_writable = true;
  // A page is loaded and its web process runs.
  bool page_running = false;
  PageRestarts restarts;
};

// Settles how WebKit draws, from the environment its processes read: call
// before GTK starts and before any other thread runs.
void prepare_web_view_environment();

// Creates the web view and starts loading the page. The view is floating.
WebKitWebView* create_web_view(WebViewHost& host);

}  // namespace tovik

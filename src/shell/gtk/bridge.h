// The page's side of the bridge on WebKitGTK: the injected
// window.__TOVIK_BRIDGE__ and the script message handler "tovik" that hands
// each message to the router and carries the reply back.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/web_view.h"

namespace tovik {

void attach_bridge(WebKitUserContentManager* content, WebViewHost& host);

}  // namespace tovik

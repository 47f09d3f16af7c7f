// The page's side of the bridge on WebView2: the injected
// window.__TOVIK_BRIDGE__ posts each call as a web message with an id, and
// the reply comes back as a web message with the same id. Private to the
// Win32 shell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lib/responder.h"
#include "shell/win32/web_view.h"

namespace tovik {

// The script to run at every document's creation.
std::string webview2_bridge_script(std::string_view invoke_key, bool storage_writable);

// The web message that carries a reply to the call with this id.
std::string reply_message(std::int64_t id, const Reply& reply);

// Hands one web message of the page to the host's message handler. `source`
// is the address of the page that posted it; `send` posts a reply message
// and is called on the UI thread.
void receive_web_message(WebViewHost& host, std::string_view source, std::string_view json,
                         const std::function<void(const std::string&)>& send);

}  // namespace tovik

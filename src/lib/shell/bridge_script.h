// The script every shell backend injects into the page before any of the
// page's own scripts: it defines window.__TOVIK_BRIDGE__ (docs/bridge.md)
// over the backend's own way of carrying messages.
#pragma once

#include <string>
#include <string_view>

namespace tovik {

// `transport` is a JavaScript expression whose value is a function that
// sends one message object ({key, command, args}) and returns a Promise of
// the reply: its value, or a rejection with the reply's text.
// `storage_writable` is what the shell found at start-up of the folder that
// keeps the page's storage.
std::string bridge_script(std::string_view invoke_key, bool storage_writable, std::string_view transport);

}  // namespace tovik

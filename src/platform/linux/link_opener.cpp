/*
 * Opens an address in the desktop's default application for it through GIO, reporting failure as
 * text.
 */
#include "platform/link_opener.h"

#include <gio/gio.h>

#include <string>

namespace tovik {

Result<Done, SystemError> open_address(std::string_view address) {
  std::string uri(address);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string message = error != nullptr ? error->message : "no application opens this address";
    // Frees GLib's text too, so message had to copy it first.
    g_clear_error(&error);
    return SystemError{std::move(message)};
  }
  return Done{};
}

}  // namespace tovik

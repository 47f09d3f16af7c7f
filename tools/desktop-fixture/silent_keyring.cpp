/*
 * Holds a bus name on a private connection and discards the method calls that arrive there, so
 * callers get no reply. The constructor connects, installs the filter, then requests the name; a
 * step that fails returns early and leaves owns_name_ false. Closing the connection in the
 * destructor makes the bus release the name.
 */
#include "desktop-fixture/silent_keyring.h"

#include <cstdlib>

namespace tovik::testing {
namespace {

// Runs on GDBus's own thread for every message this connection receives.
GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  // Replies must pass, or the RequestName call would wait out its 10 seconds. Returning null
  // consumes the message, so its reference is released here.
  if (incoming != FALSE && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

constexpr guint32 do_not_queue = 4;
constexpr guint32 primary_owner = 1;

}  // namespace

SilentKeyring::SilentKeyring() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr) return;
  // A connection of its own: the process's shared one must go on answering
  // for the code under test.
  connection_ = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection_ == nullptr) return;
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
  // Installed before the name is requested, so no call to it gets GDBus's own error reply.
  g_dbus_connection_add_filter(connection_, drop_calls, nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.secrets", do_not_queue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  if (reply == nullptr) return;
  guint32 outcome = 0;
  g_variant_get(reply, "(u)", &outcome);
  g_variant_unref(reply);
  owns_name_ = outcome == primary_owner;
}

SilentKeyring::~SilentKeyring() {
  if (connection_ == nullptr) return;
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

}  // namespace tovik::testing

// A Secret Service that never answers: the keyring's name on the test's
// session bus, owned by a connection that drops every call made to it, as a
// keyring daemon that hangs would. Calls to it wait until the caller gives
// up. Make it once the test's desktop stands (its bus must be named in
// DBUS_SESSION_BUS_ADDRESS) and before anything in the process first reaches
// the keyring.
#pragma once

#include <gio/gio.h>

namespace tovik::testing {

class SilentKeyring {
 public:
  SilentKeyring();
  ~SilentKeyring();
  SilentKeyring(const SilentKeyring&) = delete;
  SilentKeyring& operator=(const SilentKeyring&) = delete;

  // The name is ours: calls to the keyring reach this connection.
  bool owns_name() const { return owns_name_; }

 private:
  GDBusConnection* connection_ = nullptr;
  bool owns_name_ = false;
};

}  // namespace tovik::testing

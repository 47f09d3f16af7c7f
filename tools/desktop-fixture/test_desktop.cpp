#include "desktop-fixture/test_desktop.h"

#include <gio/gio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

namespace tovik::testing {
namespace {

namespace fs = std::filesystem;

// How long each part may take to start: generous, since a busy machine can
// hold a process back for many seconds, and a part that starts sooner ends
// the wait at once.
constexpr std::chrono::seconds start_limit{60};

constexpr const char* secrets_name = "org.freedesktop.secrets";
// Not empty: with an empty one the daemon tries to prompt.
constexpr const char* keyring_password = "test";
constexpr const char* secrets_root = "/org/freedesktop/secrets";

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    g_setenv(name, value->c_str(), TRUE);
  } else {
    g_unsetenv(name);
  }
}

// One call on the test bus; null when it failed.
GVariant* call(const char* object, const char* interface, const char* method, GVariant* parameters,
               const char* reply_type) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    return nullptr;
  }
  GVariant* reply = g_dbus_connection_call_sync(bus, secrets_name, object, interface, method, parameters,
                                                G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                5000, nullptr, nullptr);
  g_object_unref(bus);
  return reply;
}

// xprop's line for a property of the root window ("not found" when it is not
// set); nullopt when the display turns xprop away.
std::optional<std::string> root_window_property(const char* name) {
  ChildProcess look({"xprop", "-root", name});
  std::optional<std::string> line = look.read_line(start_limit);
  if (look.wait_exit(start_limit) != 0) return std::nullopt;
  return line;
}

// The object path the keyring's default alias leads to; empty while none.
std::string default_collection() {
  GVariant* reply = call(secrets_root, "org.freedesktop.Secret.Service", "ReadAlias",
                         g_variant_new("(s)", "default"), "(o)");
  if (reply == nullptr) return {};
  const gchar* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  std::string out = path != nullptr && std::string_view(path) != "/" ? path : "";
  g_variant_unref(reply);
  return out;
}

// Locked, and no item of it listed as unlocked: GNOME Keyring may take a
// moment after locking before its searches agree.
bool collection_locked(const std::string& path) {
  GVariant* locked = call(path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), "(v)");
  if (locked == nullptr) return false;
  GVariant* value = nullptr;
  g_variant_get(locked, "(v)", &value);
  const bool says_locked = g_variant_get_boolean(value) != FALSE;
  g_variant_unref(value);
  g_variant_unref(locked);
  if (!says_locked) return false;

  GVariantBuilder everything;
  g_variant_builder_init(&everything, G_VARIANT_TYPE("a{ss}"));
  GVariant* found = call(secrets_root, "org.freedesktop.Secret.Service", "SearchItems",
                         g_variant_new("(a{ss})", &everything), "(aoao)");
  if (found == nullptr) return false;
  GVariantIter* unlocked = nullptr;
  g_variant_get(found, "(aoao)", &unlocked, nullptr);
  bool any_unlocked = false;
  const gchar* item = nullptr;
  while (g_variant_iter_next(unlocked, "&o", &item)) {
    any_unlocked = any_unlocked || std::string_view(item).starts_with(path + "/");
  }
  g_variant_iter_free(unlocked);
  g_variant_unref(found);
  return !any_unlocked;
}

}  // namespace

TestDesktop::TestDesktop(Options options) {
  std::string folder = (fs::temp_directory_path() / "tovik-test-desktop-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    failure_ = "cannot make a scratch folder";
    return;
  }
  scratch_ = folder;
  old_display_ = variable("DISPLAY");
  old_bus_address_ = variable("DBUS_SESSION_BUS_ADDRESS");
  // GTK in this process and in the programs it starts: X11 only, and no
  // accessibility bus to look for.
  g_setenv("GDK_BACKEND", "x11", TRUE);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  start_bus();
  if (ok() && options.display) start_display();
  if (ok() && options.display && options.window_manager) start_window_manager();
  if (ok() && options.keyring) start_keyring();
}

TestDesktop::~TestDesktop() {
  // GLib ends the process when its session bus closes; here the bus going
  // away is expected.
  if (!bus_address_.empty()) {
    if (GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(connection, FALSE);
      g_object_unref(connection);
    }
  }
  keyring_.reset();
  window_manager_.reset();
  display_.reset();
  bus_.reset();
  restore("DISPLAY", old_display_);
  restore("DBUS_SESSION_BUS_ADDRESS", old_bus_address_);
  std::error_code ignored;
  if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
}

// The desktop's helpers keep their settings and files in the scratch folder,
// never in the home of whoever runs the test.
std::vector<std::string> TestDesktop::scratch_environment() const {
  return {"HOME=" + scratch_.string(), "XDG_CONFIG_HOME=" + (scratch_ / "config").string(),
          "XDG_DATA_HOME=" + (scratch_ / "data").string(), "XDG_CACHE_HOME=" + (scratch_ / "cache").string(),
          "XDG_RUNTIME_DIR=" + (scratch_ / "run").string()};
}

// A session bus that starts no service on demand: the services a test needs
// are started here, in the scratch folder. A bus that did start them would
// start them in the home of whoever runs the test, where a keyring started
// on demand opens that person's own keyrings.
constexpr const char* bus_configuration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

void TestDesktop::start_bus() {
  std::string configuration = bus_configuration;
  configuration.replace(configuration.find("@DIR@"), 5, scratch_.string());
  const fs::path configuration_file = scratch_ / "session-bus.conf";
  if (!g_file_set_contents(configuration_file.c_str(), configuration.c_str(), -1, nullptr)) {
    failure_ = "cannot write the session bus configuration";
    return;
  }
  // Its own messages go to the system log, if any, not into the test's output.
  bus_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--config-file=" + configuration_file.string(), "--nofork",
                               "--nopidfile", "--syslog-only", "--print-address=1"});
  std::optional<std::string> address = bus_->read_line(start_limit);
  if (!address) {
    failure_ = "dbus-daemon did not start";
    return;
  }
  bus_address_ = *address;
  g_setenv("DBUS_SESSION_BUS_ADDRESS", bus_address_.c_str(), TRUE);
}

void TestDesktop::start_display() {
  display_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "Xvfb", "-displayfd", "1", "-screen", "0",
      std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24", "-nolisten", "tcp"});
  // Xvfb writes the number it took once it listens. A client may still be
  // turned away for a moment while other servers start and stop beside it
  // (seen under load, about once in thirty starts): the display is ready
  // once a client gets through.
  std::optional<std::string> number = display_->read_line(start_limit);
  if (!number || number->empty()) {
    failure_ = "Xvfb did not start";
    return;
  }
  display_name_ = ":" + *number;
  g_setenv("DISPLAY", display_name_.c_str(), TRUE);
  if (!iterate_until([] { return root_window_property("_NET_SUPPORTING_WM_CHECK").has_value(); },
                     start_limit)) {
    failure_ = "Xvfb took display :" + *number + " but turns clients away";
  }
}

void TestDesktop::start_window_manager() {
  window_manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                   scratch_environment());
  // A window manager announces itself on the root window once it manages
  // the screen.
  std::string seen;
  bool managing = iterate_until(
      [&] {
        if (window_manager_->wait_exit(0ms)) return true;
        seen = root_window_property("_NET_SUPPORTING_WM_CHECK").value_or("(no answer)");
        return seen.find("window id") != std::string::npos;
      },
      start_limit);
  if (std::optional<int> ended = window_manager_->wait_exit(0ms)) {
    // openbox says why on its standard output (GLib's messages go there).
    failure_ = "openbox ended at start with status " + std::to_string(*ended);
    while (std::optional<std::string> said = window_manager_->read_line(1s)) failure_ += "; " + *said;
  } else if (!managing) {
    failure_ = "openbox did not start; the root window says " + seen;
  }
}

void TestDesktop::start_keyring() {
  fs::create_directories(scratch_ / "data");
  fs::create_directories(scratch_ / "run");
  ::chmod((scratch_ / "run").c_str(), 0700);
  keyring_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
                               "--control-directory=" + (scratch_ / "run" / "keyring").string()},
      scratch_environment());
  // The daemon creates its login keyring with this password, unlocked.
  keyring_->write_line(keyring_password);
  keyring_->close_stdin();
  if (!iterate_until([] { return !default_collection().empty(); }, start_limit)) {
    failure_ = "gnome-keyring-daemon did not start";
  }
}

std::string TestDesktop::display_state() {
  if (!display_) return "no display was asked for";
  std::optional<int> ended = display_->wait_exit(0ms);
  if (ended) return "Xvfb on " + display_name_ + " has ended with status " + std::to_string(*ended);
  return "Xvfb on " + display_name_ +
         (root_window_property("_NET_SUPPORTING_WM_CHECK") ? " answers" : " turns clients away");
}

bool TestDesktop::lock_keyring() {
  const std::string path = default_collection();
  if (path.empty()) return false;
  GVariantBuilder paths;
  g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
  g_variant_builder_add(&paths, "o", path.c_str());
  GVariant* locked =
      call(secrets_root, "org.freedesktop.Secret.Service", "Lock", g_variant_new("(ao)", &paths), "(aoo)");
  if (locked == nullptr) return false;
  g_variant_unref(locked);
  return iterate_until([&] { return collection_locked(path); });
}

bool TestDesktop::unlock_keyring() {
  const std::string path = default_collection();
  if (path.empty()) return false;
  // GNOME Keyring's own way to unlock without a prompt. The password goes as
  // a secret of a plain session, which lives as long as the connection that
  // opened it: the process's shared one, which `call` uses.
  GVariant* opened = call(secrets_root, "org.freedesktop.Secret.Service", "OpenSession",
                          g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
  if (opened == nullptr) return false;
  const gchar* session = nullptr;
  g_variant_get(opened, "(v&o)", nullptr, &session);
  // The daemon read its password as a line, and kept the line's end.
  const std::string password = std::string(keyring_password) + "\n";
  GVariant* secret =
      g_variant_new("(o@ay@ay@s)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1),
                    g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1),
                    g_variant_new_string("text/plain"));
  GVariant* unlocked =
      call(secrets_root, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
           "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", path.c_str(), secret), "()");
  g_variant_unref(opened);
  if (unlocked == nullptr) return false;
  g_variant_unref(unlocked);
  return iterate_until([&] { return !collection_locked(path); });
}

}  // namespace tovik::testing

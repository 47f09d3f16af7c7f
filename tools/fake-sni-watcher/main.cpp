// fake-sni-watcher: a stand-in StatusNotifierWatcher for tests. It owns
// org.kde.StatusNotifierWatcher on the session bus, accepts item
// registrations and lets a test act as the tray host through a line
// protocol. Easiest driven through FakeSniWatcher (fake_sni_watcher.h).
//
// Standard output, one line each:
//   ready                        the watcher name is ours
//   registered NAME PATH         an item registered (sent unasked)
//   refused SERVICE              an item was turned away (--refuse-items)
// Standard input, one command a line, each answered with one line, or
// "error MESSAGE" when it fails; commands act on the last registered item:
//   activate X Y                 Activate(x, y)                  -> ok
//   secondary-activate X Y       SecondaryActivate(x, y)         -> ok
//   context-menu X Y             ContextMenu(x, y)               -> ok
//   get PROPERTY                 -> value GVARIANT-TEXT
//   icon                         -> icon W H HEX (first IconPixmap entry) or "icon none"
//   menu                         -> menu, then TAB ID TAB LABEL per top-level item
//   click ID                     dbusmenu Event(ID, "clicked")   -> ok
// With --refuse-items every RegisterStatusNotifierItem fails with
// org.freedesktop.DBus.Error.Failed, as a broken host's would.
// The program ends when its standard input ends.
#include <gio/gio.h>
#include <gio/gunixinputstream.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

constexpr const char* watcher_interface = "org.kde.StatusNotifierWatcher";
constexpr int call_timeout_ms = 5000;

constexpr const char* introspection_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

struct Watcher {
  GDBusConnection* connection = nullptr;
  GMainLoop* loop = nullptr;
  GDataInputStream* input = nullptr;
  std::string item_name;  // bus name of the last registered item
  std::string item_path;
  std::string item_service;  // as the item gave it
  bool refuse_items = false;
};

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string take_message(GError* error) {
  std::string message = error->message;
  g_error_free(error);
  return message;
}

// One synchronous call to the item; null reply and an "error" line on failure.
GVariant* call_item(Watcher& w, const char* interface, const char* path, const char* method, GVariant* args,
                    const char* reply_type) {
  if (w.item_name.empty()) {
    if (args != nullptr) g_variant_unref(g_variant_ref_sink(args));
    say("error no item registered");
    return nullptr;
  }
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(w.connection, w.item_name.c_str(), path, interface, method, args,
                                  reply_type != nullptr ? G_VARIANT_TYPE(reply_type) : nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
  if (reply == nullptr) say("error " + take_message(error));
  return reply;
}

GVariant* item_property(Watcher& w, const std::string& name) {
  GVariant* reply = call_item(w, "org.freedesktop.DBus.Properties", w.item_path.c_str(), "Get",
                              g_variant_new("(ss)", "org.kde.StatusNotifierItem", name.c_str()), "(v)");
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

void print_icon(Watcher& w) {
  GVariant* pixmaps = item_property(w, "IconPixmap");
  if (pixmaps == nullptr) return;
  if (g_variant_n_children(pixmaps) == 0) {
    say("icon none");
  } else {
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
    gsize size = 0;
    const auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
    std::string hex;
    for (gsize i = 0; i < size; ++i) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", data[i]);
      hex += digits;
    }
    g_variant_unref(bytes);
    say("icon " + std::to_string(width) + " " + std::to_string(height) + " " + hex);
  }
  g_variant_unref(pixmaps);
}

std::string menu_path(Watcher& w) {
  GVariant* path = item_property(w, "Menu");
  if (path == nullptr) return {};
  std::string text = g_variant_get_string(path, nullptr);
  g_variant_unref(path);
  return text;
}

void print_menu(Watcher& w) {
  std::string path = menu_path(w);
  if (path.empty()) return;
  GVariant* reply = call_item(w, "com.canonical.dbusmenu", path.c_str(), "GetLayout",
                              g_variant_new("(iias)", 0, -1, nullptr), "(u(ia{sv}av))");
  if (reply == nullptr) return;
  GVariant* children = nullptr;
  g_variant_get(reply, "(u(ia{sv}@av))", nullptr, nullptr, nullptr, &children);
  std::string line = "menu";
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* properties = nullptr;
    g_variant_get(child, "(i@a{sv}av)", &id, &properties, nullptr);
    const char* label = "";
    g_variant_lookup(properties, "label", "&s", &label);
    // Appended piece by piece: GCC 12 at -O3 misreads the chained form (-Wrestrict).
    line.append("\t").append(std::to_string(id)).append("\t").append(label);
    g_variant_unref(properties);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(reply);
  say(line);
}

void run_command(Watcher& w, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "activate" || command == "secondary-activate" || command == "context-menu") {
    int x = 0;
    int y = 0;
    if (!(words >> x >> y)) return say("error usage: " + command + " X Y");
    const char* method = command == "activate"             ? "Activate"
                         : command == "secondary-activate" ? "SecondaryActivate"
                                                           : "ContextMenu";
    GVariant* reply = call_item(w, "org.kde.StatusNotifierItem", w.item_path.c_str(), method,
                                g_variant_new("(ii)", x, y), nullptr);
    if (reply != nullptr) {
      g_variant_unref(reply);
      say("ok");
    }
  } else if (command == "get") {
    std::string name;
    if (!(words >> name)) return say("error usage: get PROPERTY");
    if (GVariant* value = item_property(w, name)) {
      gchar* text = g_variant_print(value, TRUE);
      say(std::string("value ") + text);
      g_free(text);
      g_variant_unref(value);
    }
  } else if (command == "icon") {
    print_icon(w);
  } else if (command == "menu") {
    print_menu(w);
  } else if (command == "click") {
    int id = 0;
    if (!(words >> id)) return say("error usage: click ID");
    std::string path = menu_path(w);
    if (path.empty()) return;
    GVariant* reply = call_item(w, "com.canonical.dbusmenu", path.c_str(), "Event",
                                g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr);
    if (reply != nullptr) {
      g_variant_unref(reply);
      say("ok");
    }
  } else {
    say("error unknown command: " + command);
  }
}

void read_command(Watcher& w);

void on_line(GObject* source, GAsyncResult* result, gpointer data) {
  auto& w = *static_cast<Watcher*>(data);
  char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr);
  if (line == nullptr) {
    g_main_loop_quit(w.loop);
    return;
  }
  run_command(w, line);
  g_free(line);
  read_command(w);
}

void read_command(Watcher& w) {
  g_data_input_stream_read_line_async(w.input, G_PRIORITY_DEFAULT, nullptr, on_line, &w);
}

void on_method(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
               const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& w = *static_cast<Watcher*>(data);
  const char* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  if (std::string(method) == "RegisterStatusNotifierItem" && w.refuse_items) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                               "items refused");
    say("refused " + std::string(service));
    return;
  }
  if (std::string(method) == "RegisterStatusNotifierItem") {
    // The item names either its bus name (the object then sits at the usual
    // path) or its object path on the caller's connection.
    w.item_service = service;
    w.item_name = service[0] == '/' ? sender : service;
    w.item_path = service[0] == '/' ? service : "/StatusNotifierItem";
    g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher", watcher_interface,
                                  "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", (w.item_name + w.item_path).c_str()), nullptr);
    say("registered " + w.item_name + " " + w.item_path);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                      gpointer data) {
  auto& w = *static_cast<Watcher*>(data);
  std::string property = name;
  if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
  if (property == "ProtocolVersion") return g_variant_new_int32(0);
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  if (!w.item_name.empty()) g_variant_builder_add(&items, "s", (w.item_name + w.item_path).c_str());
  return g_variant_builder_end(&items);
}

}  // namespace

int main(int argc, char** argv) {
  Watcher w;
  w.refuse_items = argc > 1 && std::string(argv[1]) == "--refuse-items";
  GError* error = nullptr;
  w.connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (w.connection == nullptr) {
    say("error " + take_message(error));
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection_xml, nullptr);
  static const GDBusInterfaceVTable vtable = {on_method, on_property, nullptr, {}};
  if (g_dbus_connection_register_object(w.connection, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                        &w, nullptr, &error) == 0) {
    say("error " + take_message(error));
    return 1;
  }
  g_dbus_node_info_unref(node);
  GVariant* reply = g_dbus_connection_call_sync(
      w.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", watcher_interface, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
  if (reply == nullptr) {
    say("error " + take_message(error));
    return 1;
  }
  guint32 outcome = 0;
  g_variant_get(reply, "(u)", &outcome);
  g_variant_unref(reply);
  if (outcome != 1) {
    say("error another StatusNotifierWatcher owns the name");
    return 1;
  }
  w.loop = g_main_loop_new(nullptr, FALSE);
  GInputStream* standard_input = g_unix_input_stream_new(0, FALSE);
  w.input = g_data_input_stream_new(standard_input);
  g_object_unref(standard_input);
  say("ready");
  read_command(w);
  g_main_loop_run(w.loop);
  g_object_unref(w.input);
  g_main_loop_unref(w.loop);
  g_object_unref(w.connection);
  return 0;
}

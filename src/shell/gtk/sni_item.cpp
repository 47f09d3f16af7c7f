/*
 * Shows a tray icon by exporting a StatusNotifierItem on the session bus and registering it with
 * the desktop's watcher. The order in start() matters: menu and item object first, then the bus
 * name, then the registration, and only then the watch for a new watcher. After that the main loop
 * drives everything: hosts read properties and call methods, which become TrayEvents for the
 * icon's handler or pop up the GTK menu. The destructor undoes whatever part of this was reached,
 * so a start that stops halfway needs no cleanup of its own.
 */
#include "shell/gtk/sni_item.h"

#include <gio/gio.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <string>

#include "shell/gtk/tray_error.h"

namespace tovik {
namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* item_path = "/StatusNotifierItem";
// Upper limit for each of the two blocking calls in start(), so a silent bus peer holds up the
// caller for at most this long per call.
constexpr int call_timeout_ms = 5000;

constexpr const char* introspection_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// SNI wants each pixel as ARGB32 in network byte order: A, R, G, B.
GVariant* icon_pixmaps(const RgbaImage* image) {
  // Without an image the result is an empty array, not null, so the property can still be served.
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  if (image != nullptr) {
    std::string argb(image->pixels.size(), '\0');
    // Alpha moves from last to first: the bytes 10, 20, 30, 255 become 255, 10, 20, 30. The bound
    // i + 3 keeps a trailing partial pixel from being read past the end.
    for (std::size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
      argb[i] = static_cast<char>(image->pixels[i + 3]);
      argb[i + 1] = static_cast<char>(image->pixels[i]);
      argb[i + 2] = static_cast<char>(image->pixels[i + 1]);
      argb[i + 3] = static_cast<char>(image->pixels[i + 2]);
    }
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&pixmaps, "(ii@ay)", static_cast<gint32>(image->width),
                          static_cast<gint32>(image->height), bytes);
  }
  // Sinking the floating reference makes the caller its owner; SniItem drops it in its destructor.
  return g_variant_ref_sink(g_variant_builder_end(&pixmaps));
}

// The two errors by which the bus says that nobody owns the watcher's name. Other failures, a
// timeout among them, count as real errors.
bool is_no_watcher(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

}  // namespace

// One tray icon on the bus. The callbacks hold a bare pointer to it, so it cannot be copied, and
// the destructor ends the watch and the export before the members go. It takes over the caller's
// reference to the connection but only borrows the menu, which must outlive it.
class SniItem {
 public:
  SniItem(const TrayIconSpec& spec, const RgbaImage* image, GtkTrayMenu* menu, GDBusConnection* connection)
      : id_(spec.id),
        menu_on_left_click_(spec.menu_on_left_click),
        tooltip_(spec.tooltip),
        on_event_(spec.on_icon_event),
        menu_(menu),
        connection_(connection),
        pixmaps_(icon_pixmaps(image)) {
    // The serial keeps names apart within the process: in process 4321 the first item is
    // org.kde.StatusNotifierItem-4321-1 with its menu at /MenuBar/1, the second ends in -2 and
    // /MenuBar/2.
    static int serial = 0;
    ++serial;
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(serial);
    menu_path_ = "/MenuBar/" + std::to_string(serial);
  }

  ~SniItem() {
    // Ids of zero and a false owns_name_ mark steps that start() never reached.
    if (watch_id_ != 0) g_bus_unwatch_name(watch_id_);
    if (object_id_ != 0) g_dbus_connection_unregister_object(connection_, object_id_);
    if (owns_name_) {
      // Sent without waiting for a reply, so destroying the item does not block on the bus.
      g_dbus_connection_call(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", bus_name_.c_str()),
                             nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    if (menu_server_ != nullptr) g_object_unref(menu_server_);
    g_variant_unref(pixmaps_);
    g_object_unref(connection_);
  }
  SniItem(const SniItem&) = delete;
  SniItem& operator=(const SniItem&) = delete;

  // False: no watcher. The item is exported before it registers,
  // since hosts read its properties as soon as the watcher announces it.
  Result<bool, SystemError> start() {
    // Without a menu no server is made, and the Menu property answers "/" instead of menu_path_.
    if (menu_ != nullptr) {
      menu_server_ = dbusmenu_server_new(menu_path_.c_str());
      dbusmenu_server_set_root(menu_server_, menu_->dbusmenu_root());
    }
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection_xml, &error);
    if (node == nullptr) return tray_error("reading the item interface", error);
    // No setter is given, since the interface declares its properties as read-only.
    static const GDBusInterfaceVTable vtable = {&SniItem::method_call, &SniItem::get_property, nullptr, {}};
    object_id_ = g_dbus_connection_register_object(connection_, item_path, node->interfaces[0], &vtable, this,
                                                   nullptr, &error);
    // The registration holds its own reference to the interface description, so ours can go on
    // success and failure alike.
    g_dbus_node_info_unref(node);
    if (object_id_ == 0) return tray_error("exporting the item", error);

    // With the do-not-queue flag a taken name is refused at once; without it the bus would put us
    // in line and the item would wait for a name it may never get.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", bus_name_.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
    if (reply == nullptr) return tray_error("taking the bus name " + bus_name_, error);
    guint32 outcome = 0;
    g_variant_get(reply, "(u)", &outcome);
    g_variant_unref(reply);
    if (outcome != 1 /* primary owner */) return tray_error("the bus name " + bus_name_ + " is taken");
    owns_name_ = true;

    reply = g_dbus_connection_call_sync(connection_, watcher_name, "/StatusNotifierWatcher", watcher_name,
                                        "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()),
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
    if (reply == nullptr) {
      // A missing watcher is an ordinary answer, not an error: the caller gets false and the error
      // is freed here.
      if (is_no_watcher(error)) {
        g_error_free(error);
        return false;
      }
      return tray_error("registering with the StatusNotifierWatcher", error);
    }
    g_variant_unref(reply);
    // A restarted panel brings a new watcher, which knows nothing of us.
    watch_id_ = g_bus_watch_name_on_connection(connection_, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                               &SniItem::on_watcher_appeared, &SniItem::on_watcher_vanished,
                                               this, nullptr);
    return true;
  }

 private:
  // The host passes only a point, so the event's rectangle has that position and no size. SNI
  // reports finished clicks, hence the state "up" and no matching "down".
  void deliver(MouseButton button, gint32 x, gint32 y) const {
    if (!on_event_) return;
    TrayEvent event{.kind = TrayEventKind::click,
                    .button = button,
                    .state = ButtonState::up,
                    .rect = IconRect{.position = PhysicalPosition{x, y}, .size = PhysicalSize{0, 0}}};
    on_event_(event);
  }

  // Hosts that draw no menu of their own ask the item to show it.
  void pop_up_menu(gint32 x, gint32 y) const {
    if (menu_ == nullptr) return;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    gint scale = gdk_window_get_scale_factor(root);
    // The host's coordinates are taken as physical pixels and GDK wants logical ones: at scale 2
    // the point 1900, 40 becomes 950, 20.
    GdkRectangle at{x / scale, y / scale, 1, 1};
    // The menu grabs the pointer through its trigger event; the host's call
    // brings none, so the click it stands for is made up here.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_RELEASE);
    // The event owns its window and drops that reference in gdk_event_free, so it needs one of its
    // own.
    trigger->button.window = GDK_WINDOW(g_object_ref(root));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.button = 3;
    gdk_event_set_device(trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    gtk_menu_popup_at_rect(menu_->gtk_menu(), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           trigger);
    gdk_event_free(trigger);
  }

  // Called by GDBus, which is C code: noexcept ends the process if a handler throws, instead of
  // letting the exception unwind through GLib.
  static void method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) noexcept {
    auto* item = static_cast<SniItem*>(self);
    std::string name = method;
    // Scroll has to leave before the unpacking below, because its arguments are an integer and a
    // string, while the other three methods carry two integers. It is answered and otherwise
    // ignored.
    if (name == "Scroll") {
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
    gint32 x = 0;
    gint32 y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    // Answer first: the handler may run a while, and the host waits.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate") {
      item->deliver(MouseButton::left, x, y);
    } else if (name == "SecondaryActivate") {
      item->deliver(MouseButton::middle, x, y);
    } else if (name == "ContextMenu") {
      // The handler hears of the right click before the menu opens.
      item->deliver(MouseButton::right, x, y);
      item->pop_up_menu(x, y);
    }
  }

  static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* property, GError**, gpointer self) noexcept {
    // Each read gets a fresh value, except the pixmaps, which were converted once in the
    // constructor and are shared.
    auto* item = static_cast<SniItem*>(self);
    std::string name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(item->id_.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconPixmap") return g_variant_ref(item->pixmaps_);  // GDBus drops one reference
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
      return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
    if (name == "ToolTip") {
      // The tooltip text goes into the title field; the icon fields and the longer description
      // stay empty.
      return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                           item->tooltip_.c_str(), "");
    }
    // A host opens the menu on a left click of an item that is a menu.
    if (name == "ItemIsMenu") return g_variant_new_boolean(item->menu_on_left_click_);
    if (name == "Menu")
      return g_variant_new_object_path(item->menu_server_ != nullptr ? item->menu_path_.c_str() : "/");
    return g_variant_new_string("");  // Title and the icon names: none
  }

  // Only notes the loss; the item stays exported under its name, ready to be registered again.
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) noexcept {
    static_cast<SniItem*>(self)->watcher_gone_ = true;
  }

  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) noexcept {
    auto* item = static_cast<SniItem*>(self);
    // GLib also reports the name's present owner right after the watch begins. Without this test
    // the item would register a second time with the watcher that start() has just used.
    if (!item->watcher_gone_) return;  // the watcher we registered with
    item->watcher_gone_ = false;
    // Not waited for, as this runs on the main loop; a failure goes unreported.
    g_dbus_connection_call(item->connection_, watcher_name, "/StatusNotifierWatcher", watcher_name,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", item->bus_name_.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr, nullptr);
  }

  std::string id_;
  bool menu_on_left_click_;
  std::string tooltip_;
  std::function<void(const TrayEvent&)> on_event_;
  // Borrowed, may be null.
  GtkTrayMenu* menu_;
  GDBusConnection* connection_;
  // Owned, always an "a(iiay)" value.
  GVariant* pixmaps_;
  std::string bus_name_;
  std::string menu_path_;
  DbusmenuServer* menu_server_ = nullptr;
  guint object_id_ = 0;
  guint watch_id_ = 0;
  bool owns_name_ = false;
  // True between the loss of one watcher and the arrival of the next.
  bool watcher_gone_ = false;
};

// Defined here because delete needs the complete class, which exists only in this file.
void SniItemDeleter::operator()(SniItem* item) const { delete item; }

// Three outcomes: a running item, an empty pointer when there is no session bus or no watcher, and
// an error when a bus call or the export failed.
Result<SniItemPtr, SystemError> start_sni_item(const TrayIconSpec& spec, const RgbaImage* image,
                                               GtkTrayMenu* menu) {
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (connection == nullptr) return SniItemPtr{};  // no session bus: no watcher either
  // From here on the item owns the connection reference, so the early returns below need not
  // release it.
  SniItemPtr item(new SniItem(spec, image, menu, connection));
  auto started = item->start();
  if (!started.ok()) return std::move(started).error();
  if (!started.value()) return SniItemPtr{};
  return item;
}

}  // namespace tovik

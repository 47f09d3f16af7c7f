/*
 * Holds the page's permissions as constant tables and hands them out as one shared set. The set
 * only views the tables, which last as long as the program, so callers may keep the reference and
 * the spans in it. An operation missing from the list is not granted, and a new one needs its own
 * "facility|operation" entry. The array's length is written out: a longer list does not compile,
 * and a shorter one leaves empty names at the end, so change the number together with the list.
 */
#include "config/permission_set.h"

#include <array>

namespace tovik {
namespace {

// The shell's default operations of its nine facilities, those of the
// start-at-login facility and the link opener, and hiding a window.
constexpr std::array<std::string_view, 103> granted = {
    // application
    "app|bundle_type", "app|identifier", "app|name", "app|version", "app|shell_version",
    "app|register_listener", "app|remove_listener", "app|supports_multiple_windows",
    // events
    "event|emit", "event|emit_to", "event|listen", "event|unlisten",
    // images
    "image|new", "image|from_bytes", "image|from_path", "image|rgba", "image|size",
    // menus
    "menu|new", "menu|append", "menu|prepend", "menu|insert", "menu|remove", "menu|remove_at", "menu|items",
    "menu|get", "menu|popup", "menu|create_default", "menu|set_as_app_menu", "menu|set_as_window_menu",
    "menu|set_as_windows_menu_for_nsapp", "menu|set_as_help_menu_for_nsapp", "menu|text", "menu|set_text",
    "menu|is_enabled", "menu|set_enabled", "menu|set_accelerator", "menu|is_checked", "menu|set_checked",
    "menu|set_icon",
    // paths
    "path|resolve_directory", "path|resolve_sidecar", "path|resolve", "path|normalize", "path|join",
    "path|dirname", "path|extname", "path|basename", "path|is_absolute",
    // resources
    "resources|close",
    // tray
    "tray|new", "tray|get_by_id", "tray|remove_by_id", "tray|set_icon", "tray|set_menu", "tray|set_tooltip",
    "tray|set_title", "tray|set_visible", "tray|set_temp_dir_path", "tray|set_icon_as_template",
    "tray|set_icon_as_template_with_menu", "tray|set_icon_as_template_with_menu_on_left_click",
    "tray|set_native_icon", "tray|set_show_menu_on_left_click", "tray|set_show_menu_on_right_click",
    "tray|show_menu",
    // web views
    "webview|get_all_webviews", "webview|webview_position", "webview|webview_size",
    "webview|internal_toggle_devtools",
    // windows
    "window|get_all_windows", "window|scale_factor", "window|inner_position", "window|outer_position",
    "window|inner_size", "window|outer_size", "window|is_fullscreen", "window|is_minimized",
    "window|is_maximized", "window|is_focused", "window|is_decorated", "window|is_resizable",
    "window|is_maximizable", "window|is_minimizable", "window|is_closable", "window|is_visible",
    "window|is_enabled", "window|is_always_on_top", "window|title", "window|current_monitor",
    "window|primary_monitor", "window|monitor_from_point", "window|available_monitors",
    "window|cursor_position", "window|theme", "window|activity_name", "window|scene_identifier",
    "window|internal_toggle_maximize", "window|hide",
    // start at login
    "autostart|is_enabled", "autostart|enable", "autostart|disable",
    // link opener
    "opener|open_url", "opener|reveal_item_in_dir"};

// Each pattern fixes the scheme and leaves the rest open: "tel:123" matches the second one, while
// an address that starts with "file:" matches none.
constexpr std::array<std::string_view, 4> opener_allowed = {"mailto:*", "tel:*", "http://*", "https://*"};

}  // namespace

const PermissionSet& permission_set() {
  // Made on the first call and shared by all later ones. The values follow the order of the
  // struct's fields, and the last two are of the same type, so swapping them would still compile:
  // the allowed addresses come first, then an empty list of denied ones.
  static const PermissionSet set{granted, "main", opener_allowed, {}};
  return set;
}

}  // namespace tovik

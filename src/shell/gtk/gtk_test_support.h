// What tests of the GTK tray backend look at on the screen: the menus that
// GTK has popped up, read through GTK's own widget tree.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace tovik::testing {

struct ShownMenuItem {
  std::string label;
  GdkRectangle on_screen;  // logical pixels
};

// The items of every menu now mapped on the screen.
inline std::vector<ShownMenuItem> shown_menu_items() {
  std::vector<ShownMenuItem> items;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* at = toplevels; at != nullptr; at = at->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(at->data));
    if (!gtk_widget_get_mapped(GTK_WIDGET(at->data)) || child == nullptr || !GTK_IS_MENU(child)) continue;
    GList* entries = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* entry = entries; entry != nullptr; entry = entry->next) {
      GtkWidget* widget = GTK_WIDGET(entry->data);
      GtkAllocation allocation;
      gtk_widget_get_allocation(widget, &allocation);
      int x = 0;
      int y = 0;
      gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
      items.push_back(ShownMenuItem{
          gtk_menu_item_get_label(GTK_MENU_ITEM(widget)),
          GdkRectangle{x + allocation.x, y + allocation.y, allocation.width, allocation.height}});
    }
    g_list_free(entries);
  }
  g_list_free(toplevels);
  return items;
}

}  // namespace tovik::testing

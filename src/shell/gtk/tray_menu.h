// The tray menu's objects on GTK: each item is exported over D-Bus through
// libdbusmenu (for StatusNotifierItem hosts) and, when the XEmbed fallback
// needs one, shown in a GtkMenu. Private to the GTK tray backend.
#pragma once

#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shell/tray.h"

namespace tovik {

class GtkTrayMenuItem final : public TrayMenuItem {
 public:
  GtkTrayMenuItem(std::string id, std::string text);
  ~GtkTrayMenuItem() override;
  GtkTrayMenuItem(const GtkTrayMenuItem&) = delete;
  GtkTrayMenuItem& operator=(const GtkTrayMenuItem&) = delete;

  const std::string& id() const override { return id_; }
  bool set_text(std::string_view text) override;

  DbusmenuMenuitem* dbusmenu_item() const { return dbusmenu_item_; }
  // Made on first use: GTK widgets need GTK to be initialised.
  GtkWidget* gtk_menu_item();

 private:
  std::string id_;
  std::string text_;
  DbusmenuMenuitem* dbusmenu_item_;
  GtkWidget* gtk_menu_item_ = nullptr;
};

class GtkTrayMenu final : public TrayMenu {
 public:
  explicit GtkTrayMenu(std::vector<std::shared_ptr<GtkTrayMenuItem>> items);
  ~GtkTrayMenu() override;
  GtkTrayMenu(const GtkTrayMenu&) = delete;
  GtkTrayMenu& operator=(const GtkTrayMenu&) = delete;

  // The root whose children are the items, for a dbusmenu server.
  DbusmenuMenuitem* dbusmenu_root() const { return dbusmenu_root_; }
  // Made on first use, like the items' widgets.
  GtkMenu* gtk_menu();
  // Where a chosen item's id goes; empty: nowhere.
  void set_on_choice(std::function<void(std::string_view item_id)> on_choice) {
    on_choice_ = std::move(on_choice);
  }

 private:
  struct Binding {
    std::shared_ptr<GtkTrayMenuItem> item;
    GtkTrayMenu* menu;
    gulong dbusmenu_handler = 0;
    gulong gtk_handler = 0;
  };
  static void on_dbusmenu_activated(DbusmenuMenuitem*, guint, gpointer binding) noexcept;
  static void on_gtk_activated(GtkMenuItem*, gpointer binding) noexcept;
  void choose(const std::string& item_id) const;

  std::vector<std::unique_ptr<Binding>> bindings_;
  DbusmenuMenuitem* dbusmenu_root_;
  GtkWidget* gtk_menu_ = nullptr;
  std::function<void(std::string_view)> on_choice_;
};

}  // namespace tovik

/*
 * Each menu item holds its id and text and mirrors the text into two toolkits: a dbusmenu item
 * made at construction and a GTK widget made only when asked for. The menu ties each item to
 * itself through a binding, whose address is the user data of both activation signals. An
 * activation on either side therefore ends in choose(), which hands the item's id to the current
 * choice handler. The two factory functions check their input first, since the constructors cannot
 * report an error.
 */
#include "shell/gtk/tray_menu.h"

#include "shell/gtk/tray_error.h"

#include <string>
#include <utility>

namespace tovik {
namespace {

// dbusmenu hosts read "_" as the mark of a mnemonic; a doubled one shows as
// itself, so the text appears exactly as given.
std::string dbusmenu_label(std::string_view text) {
  std::string label;
  for (char c : text) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

}  // namespace

GtkTrayMenuItem::GtkTrayMenuItem(std::string id, std::string text)
    : id_(std::move(id)), text_(std::move(text)), dbusmenu_item_(dbusmenu_menuitem_new()) {
  dbusmenu_menuitem_property_set(dbusmenu_item_, DBUSMENU_MENUITEM_PROP_LABEL, dbusmenu_label(text_).c_str());
}

GtkTrayMenuItem::~GtkTrayMenuItem() {
  if (gtk_menu_item_ != nullptr) g_object_unref(gtk_menu_item_);
  g_object_unref(dbusmenu_item_);
}

bool GtkTrayMenuItem::set_text(std::string_view text) {
  // Both toolkits store labels as UTF-8 and reject anything else.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  // The plain text is kept, not the exported form, so a widget made later still gets the latest
  // label. "Tovik_beenden" goes to GTK unchanged and to dbusmenu as "Tovik__beenden".
  text_ = text;
  dbusmenu_menuitem_property_set(dbusmenu_item_, DBUSMENU_MENUITEM_PROP_LABEL, dbusmenu_label(text_).c_str());
  if (gtk_menu_item_ != nullptr) gtk_menu_item_set_label(GTK_MENU_ITEM(gtk_menu_item_), text_.c_str());
  return true;
}

GtkWidget* GtkTrayMenuItem::gtk_menu_item() {
  if (gtk_menu_item_ == nullptr) {
    // A new widget has only a floating reference. Sinking it makes the item an owner, so the
    // widget survives being removed from a menu.
    gtk_menu_item_ = GTK_WIDGET(g_object_ref_sink(gtk_menu_item_new_with_label(text_.c_str())));
    gtk_widget_show(gtk_menu_item_);
  }
  return gtk_menu_item_;
}

GtkTrayMenu::GtkTrayMenu(std::vector<std::shared_ptr<GtkTrayMenuItem>> items)
    : dbusmenu_root_(dbusmenu_menuitem_new()) {
  for (auto& item : items) {
    // Each binding has its own heap allocation because the signal handlers keep its address, which
    // must not move when the vector grows.
    auto binding = std::make_unique<Binding>(Binding{.item = std::move(item), .menu = this});
    DbusmenuMenuitem* exported = binding->item->dbusmenu_item();
    dbusmenu_menuitem_child_append(dbusmenu_root_, exported);
    binding->dbusmenu_handler = g_signal_connect(exported, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                                 G_CALLBACK(on_dbusmenu_activated), binding.get());
    bindings_.push_back(std::move(binding));
  }
}

GtkTrayMenu::~GtkTrayMenu() {
  // The items can outlive the menu (the app keeps the quit item), so they
  // must stop calling into it.
  for (auto& binding : bindings_) {
    g_signal_handler_disconnect(binding->item->dbusmenu_item(), binding->dbusmenu_handler);
    dbusmenu_menuitem_child_delete(dbusmenu_root_, binding->item->dbusmenu_item());
    // A non-zero handler means gtk_menu() has run, so gtk_menu_item() returns the existing widget
    // here and makes no new one.
    if (binding->gtk_handler != 0) {
      GtkWidget* widget = binding->item->gtk_menu_item();
      g_signal_handler_disconnect(widget, binding->gtk_handler);
      // Destroying a GTK container destroys its children too, so the widget is taken out first and
      // stays usable by an item that outlives the menu.
      gtk_container_remove(GTK_CONTAINER(gtk_menu_), widget);
    }
  }
  if (gtk_menu_ != nullptr) {
    gtk_widget_destroy(gtk_menu_);
    g_object_unref(gtk_menu_);
  }
  g_object_unref(dbusmenu_root_);
}

GtkMenu* GtkTrayMenu::gtk_menu() {
  if (gtk_menu_ == nullptr) {
    gtk_menu_ = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
    for (auto& binding : bindings_) {
      GtkWidget* widget = binding->item->gtk_menu_item();
      gtk_menu_shell_append(GTK_MENU_SHELL(gtk_menu_), widget);
      binding->gtk_handler =
          g_signal_connect(widget, "activate", G_CALLBACK(on_gtk_activated), binding.get());
    }
  }
  return GTK_MENU(gtk_menu_);
}

// GLib calls this from C. With noexcept, an exception from the choice handler ends the program
// instead of unwinding through C frames.
void GtkTrayMenu::on_dbusmenu_activated(DbusmenuMenuitem*, guint, gpointer binding) noexcept {
  auto* b = static_cast<Binding*>(binding);
  b->menu->choose(b->item->id());
}

void GtkTrayMenu::on_gtk_activated(GtkMenuItem*, gpointer binding) noexcept {
  auto* b = static_cast<Binding*>(binding);
  b->menu->choose(b->item->id());
}

void GtkTrayMenu::choose(const std::string& item_id) const {
  if (on_choice_) on_choice_(item_id);
}

Result<std::shared_ptr<TrayMenuItem>, SystemError> create_tray_menu_item(std::string id, std::string text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return tray_error("menu item text is not UTF-8");
  }
  return std::shared_ptr<TrayMenuItem>(std::make_shared<GtkTrayMenuItem>(std::move(id), std::move(text)));
}

Result<std::shared_ptr<TrayMenu>, SystemError> create_tray_menu(
    const std::vector<std::shared_ptr<TrayMenuItem>>& items) {
  std::vector<std::shared_ptr<GtkTrayMenuItem>> own;
  for (auto& item : items) {
    // A null item fails this cast as well and gets the same error. An empty list passes and gives
    // a menu without items.
    auto gtk_item = std::dynamic_pointer_cast<GtkTrayMenuItem>(item);
    if (!gtk_item) {
      return tray_error("menu item of another backend");
    }
    own.push_back(std::move(gtk_item));
  }
  return std::shared_ptr<TrayMenu>(std::make_shared<GtkTrayMenu>(std::move(own)));
}

}  // namespace tovik

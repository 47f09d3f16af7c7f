/*
 * Builds the tray's popup menu from shared items and turns a chosen command back into an item's
 * id. The factory and the relabelling both refuse text that does not convert, so building a menu
 * need not report bad text. Commands and items are matched by position alone, which holds because
 * the menu's list stays fixed after construction.
 */
#include "shell/win32/tray_menu.h"

#include "platform/win32/wide_text.h"

namespace tovik {
namespace {

// A menu reads "&" as the mark of the next letter's shortcut; the texts here
// are plain, so each one stands for itself.
std::wstring menu_text(const std::string& text) {
  std::wstring wide = to_wide(text).value_or(L"");
  std::wstring out;
  for (wchar_t c : wide) {
    if (c == L'&') out.push_back(L'&');
    out.push_back(c);
  }
  return out;
}

}  // namespace

bool Win32TrayMenuItem::set_text(std::string_view text) {
  // Checked before the assignment, so a refused text leaves the old label in place.
  if (!to_wide(text)) return false;
  text_ = text;
  return true;
}

HMENU Win32TrayMenu::make_popup_menu() const {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return nullptr;
  // Starts at 1 because TrackPopupMenu, when asked to return the command, gives 0 for no choice.
  UINT command = 1;
  for (const auto& item : items_) {
    if (!AppendMenuW(menu, MF_STRING | MF_ENABLED, command++, menu_text(item->text()).c_str())) {
      DestroyMenu(menu);
      return nullptr;
    }
  }
  return menu;
}

const std::string* Win32TrayMenu::item_id(UINT command) const {
  // With two items, commands 1 and 2 reach indexes 0 and 1; 0 and 3 give null.
  if (command == 0 || command > items_.size()) return nullptr;
  return &items_[command - 1]->id();
}

Result<std::shared_ptr<TrayMenuItem>, SystemError> create_tray_menu_item(std::string id, std::string text) {
  if (!to_wide(text)) return SystemError{"tray: the menu item's text is not UTF-8"};
  return std::shared_ptr<TrayMenuItem>(std::make_shared<Win32TrayMenuItem>(std::move(id), std::move(text)));
}

Result<std::shared_ptr<TrayMenu>, SystemError> create_tray_menu(
    const std::vector<std::shared_ptr<TrayMenuItem>>& items) {
  std::vector<std::shared_ptr<Win32TrayMenuItem>> own;
  for (const auto& item : items) {
    // A null item fails the cast too, and gets the same error.
    auto win32_item = std::dynamic_pointer_cast<Win32TrayMenuItem>(item);
    if (!win32_item) return SystemError{"tray: a menu item of another backend"};
    own.push_back(std::move(win32_item));
  }
  return std::shared_ptr<TrayMenu>(std::make_shared<Win32TrayMenu>(std::move(own)));
}

}  // namespace tovik

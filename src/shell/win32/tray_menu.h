// The tray menu's objects on Win32: the items keep their texts, and the
// menu is made afresh from them each time it opens, so that a relabelled
// item shows its new text. Private to the Win32 shell.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shell/tray.h"

namespace tovik {

class Win32TrayMenuItem final : public TrayMenuItem {
 public:
  Win32TrayMenuItem(std::string id, std::string text) : id_(std::move(id)), text_(std::move(text)) {}

  const std::string& id() const override { return id_; }
  bool set_text(std::string_view text) override;
  const std::string& text() const { return text_; }

 private:
  std::string id_;
  std::string text_;
};

class Win32TrayMenu final : public TrayMenu {
 public:
  explicit Win32TrayMenu(std::vector<std::shared_ptr<Win32TrayMenuItem>> items) : items_(std::move(items)) {}

  // A popup menu whose commands are 1, 2, … in the items' order; the caller
  // destroys it. Null when Windows cannot make it.
  HMENU make_popup_menu() const;
  // The id of the item behind a command of that menu; null for none.
  const std::string* item_id(UINT command) const;

 private:
  std::vector<std::shared_ptr<Win32TrayMenuItem>> items_;
};

}  // namespace tovik

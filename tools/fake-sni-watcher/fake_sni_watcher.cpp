/*
 * Turns each request into one command line for the tool's process and parses the line that answers
 * it. The commands go through ask(), which sorts answers from registration lines and errors, while
 * the constructor and wait_registered read the output directly. Answers carry no request id, so
 * they are matched by order and first word alone.
 */
#include "fake-sni-watcher/fake_sni_watcher.h"

#include <sstream>

namespace tovik::testing {

FakeSniWatcher::FakeSniWatcher(Mode mode)
    : process_(mode == Mode::refuse_items
                   ? std::vector<std::string>{TOVIK_FAKE_SNI_WATCHER_PATH, "--refuse-items"}
                   : std::vector<std::string>{TOVIK_FAKE_SNI_WATCHER_PATH}) {
  auto line = process_.read_line();
  // An "error" line or no line at all leaves this false: an empty optional never equals a string.
  ready_ = line == "ready";
}

std::optional<std::string> FakeSniWatcher::wait_registered(std::chrono::milliseconds timeout) {
  auto line = process_.read_line_starting("registered ", timeout);
  if (!line) return std::nullopt;
  return line->substr(std::string("registered ").size());
}

bool FakeSniWatcher::secondary_activate(int x, int y) {
  return ok("secondary-activate " + std::to_string(x) + " " + std::to_string(y));
}

bool FakeSniWatcher::context_menu(int x, int y) {
  return ok("context-menu " + std::to_string(x) + " " + std::to_string(y));
}

// The answer's text after its first word, once that word is `answer_word`.
// Registration lines may come in between and are skipped.
std::optional<std::string> FakeSniWatcher::ask(const std::string& command, const std::string& answer_word) {
  process_.write_line(command);
  while (auto line = process_.read_line()) {
    // A registration line read here is gone for wait_registered, so wait for the item before
    // sending commands.
    if (line->starts_with("registered ")) continue;
    // A bare word, such as "ok" or a "menu" without items, gives an empty string, which callers
    // tell apart from nullopt.
    if (*line == answer_word) return std::string();
    if (line->starts_with(answer_word + " ") || line->starts_with(answer_word + "\t")) {
      return line->substr(answer_word.size() + 1);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> FakeSniWatcher::property(const std::string& name) {
  return ask("get " + name, "value");
}

std::map<std::string, std::string> FakeSniWatcher::shown_properties() {
  std::map<std::string, std::string> out;
  for (const char* name : {"Id", "Category", "Status", "ToolTip", "ItemIsMenu"}) {
    if (std::optional<std::string> value = property(name)) out[name] = *value;
  }
  return out;
}

std::optional<IconPixmap> FakeSniWatcher::icon() {
  auto answer = ask("icon", "icon");
  if (!answer) return std::nullopt;
  IconPixmap pixmap;
  if (*answer == "none") return pixmap;
  std::istringstream words(*answer);
  std::string hex;
  words >> pixmap.width >> pixmap.height >> hex;
  // Two hex digits make one byte: "ff80" becomes 255, 128.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    pixmap.argb.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return pixmap;
}

std::optional<std::vector<MenuEntry>> FakeSniWatcher::menu() {
  auto answer = ask("menu", "menu");
  if (!answer) return std::nullopt;
  std::vector<MenuEntry> entries;
  std::istringstream fields(*answer);
  std::string id;
  std::string label;
  // Fields alternate between id and label: 5, Open, 6, Quit gives two entries.
  while (std::getline(fields, id, '\t') && std::getline(fields, label, '\t')) {
    entries.push_back(MenuEntry{.id = std::stoi(id), .label = label});
  }
  return entries;
}

std::vector<std::string> FakeSniWatcher::wait_menu_labels(const std::vector<std::string>& expected,
                                                          std::chrono::milliseconds timeout) {
  std::vector<std::string> labels;
  iterate_until(
      [&] {
        labels.clear();
        // Each poll asks for the menu anew; a failed request counts as no labels, so it ends the
        // wait only when expected is empty.
        for (const MenuEntry& entry : menu().value_or(std::vector<MenuEntry>{}))
          labels.push_back(entry.label);
        return labels == expected;
      },
      timeout);
  return labels;
}

}  // namespace tovik::testing

#include "platform/autostart.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace tovik {
namespace {

namespace fs = std::filesystem;

CommandError autostart_error(std::string message) {
  return CommandError{"autostart", std::nullopt, std::move(message)};
}

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not absolute.
fs::path config_home() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".config";
}

fs::path entry_path() { return config_home() / "autostart" / "app.tovik.desktop.desktop"; }

// The Exec key's quoting: the whole path in double quotes, with the four
// characters the desktop entry format reserves escaped.
std::string exec_quoted(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool hidden_true(std::istream& in) {
  std::string line;
  bool in_entry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') {
      in_entry = line == "[Desktop Entry]";
    } else if (in_entry && line.starts_with("Hidden")) {
      std::string rest = line.substr(6);
      rest.erase(0, rest.find_first_not_of(" \t"));
      if (rest.starts_with('=')) {
        rest.erase(0, rest.find_first_not_of(" \t", 1));
        return rest.starts_with("true");
      }
    }
  }
  return false;
}

}  // namespace

Result<bool> autostart_is_enabled() {
  std::ifstream in(entry_path());
  if (!in) return false;
  return !hidden_true(in);
}

Result<Done> autostart_enable() {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return autostart_error("cannot find the program file: " + ec.message());
  fs::path path = entry_path();
  fs::create_directories(path.parent_path(), ec);
  if (ec) return autostart_error("cannot create " + path.parent_path().string() + ": " + ec.message());

  std::ostringstream entry;
  entry << "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tovik\nComment=Tovik in the system tray\n"
        << "Exec=" << exec_quoted(program.string()) << "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  // Written beside the entry and renamed over it, so that a reader never sees
  // half an entry.
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << entry.str();
    out.flush();
    if (!out) return autostart_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path, ec);
  if (ec) return autostart_error("cannot write " + path.string() + ": " + ec.message());
  return Done{};
}

Result<Done> autostart_disable() {
  std::error_code ec;
  fs::remove(entry_path(), ec);
  if (ec) return autostart_error("cannot remove " + entry_path().string() + ": " + ec.message());
  return Done{};
}

}  // namespace tovik

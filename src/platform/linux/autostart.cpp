#include "platform/autostart.h"
#include "platform/linux/autostart_entry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tovik {
namespace {

namespace fs = std::filesystem;

SystemError autostart_error(std::string message) { return SystemError{std::move(message)}; }

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not absolute.
fs::path config_home() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".config";
}

fs::path entry_path() { return config_home() / "autostart" / "app.tovik.desktop.desktop"; }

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

// The Exec value for the program file, quoted as desktop entry readers
// expect: the path in double quotes with '"', '`', '$' and '\'
// escaped by a backslash and '%' doubled; then the key file's own escaping
// of that text (every backslash doubled, line breaks and tabs as \n, \t, \r).
std::string exec_value(std::string_view program) {
  // GLib looks the program up before it turns "%%" back into "%", so it
  // would never find a program file whose path holds one; env, found on
  // every PATH, starts it instead.
  std::string quoted = program.find('%') == std::string_view::npos ? "\"" : "env \"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value.push_back(c);
    }
  }
  return value;
}

}  // namespace

std::string autostart_entry(std::string_view program) {
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tovik\nComment=Tovik in the system "
         "tray\nExec=" +
         exec_value(program) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

Result<bool, SystemError> autostart_is_enabled() {
  std::ifstream in(entry_path());
  if (!in) return false;
  return !hidden_true(in);
}

Result<Done, SystemError> autostart_enable() {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return autostart_error("cannot find the program file: " + ec.message());
  fs::path path = entry_path();
  fs::create_directories(path.parent_path(), ec);
  if (ec) return autostart_error("cannot create " + path.parent_path().string() + ": " + ec.message());

  // Written beside the entry and renamed over it, so that a reader never sees
  // half an entry.
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << autostart_entry(program.string());
    out.flush();
    if (!out) return autostart_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path, ec);
  if (ec) return autostart_error("cannot write " + path.string() + ": " + ec.message());
  return Done{};
}

Result<Done, SystemError> autostart_disable() {
  std::error_code ec;
  fs::remove(entry_path(), ec);
  if (ec) return autostart_error("cannot remove " + entry_path().string() + ": " + ec.message());
  return Done{};
}

}  // namespace tovik

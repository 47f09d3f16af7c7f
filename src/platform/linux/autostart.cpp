#include "platform/autostart.h"
#include "platform/linux/autostart_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/linux/program_file.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

SystemError autostart_error(std::string message) { return SystemError{std::move(message)}; }

std::string errno_text() { return std::error_code(errno, std::generic_category()).message(); }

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

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Written beside the entry and renamed over it, so that a reader never sees
// half an entry. The temporary file is made anew, never opened through
// whatever an earlier run or another program left at its name (a symbolic
// link would hand its target to us), and goes again when writing fails.
Result<Done, SystemError> write_entry(const fs::path& path, std::string_view text) {
  fs::path temporary = path;
  temporary += ".tmp";
  std::error_code ec;
  fs::remove(temporary, ec);
  if (ec) return autostart_error("cannot write " + temporary.string() + ": " + ec.message());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return autostart_error("cannot write " + temporary.string() + ": " + errno_text());
  auto abandon = [&](const std::string& reason) {
    fs::remove(temporary, ec);
    return autostart_error("cannot write " + path.string() + ": " + reason);
  };
  if (!write_all(fd, text)) {
    const std::string reason = errno_text();
    ::close(fd);
    return abandon(reason);
  }
  if (::close(fd) != 0) return abandon(errno_text());
  if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(errno_text());
  return Done{};
}

}  // namespace

std::string autostart_entry(std::string_view program) {
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tovik\nComment=Tovik in the system "
         "tray\nExec=" +
         exec_value(program) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

Result<bool, SystemError> autostart_is_enabled() {
  // Only a file is an entry: a session passes over a folder at its name.
  std::error_code ec;
  if (!fs::is_regular_file(entry_path(), ec)) return false;
  std::ifstream in(entry_path());
  if (!in) return false;
  return !hidden_true(in);
}

Result<Done, SystemError> autostart_enable_for(const char* self) {
  Result<std::string, SystemError> program = program_file(self);
  if (!program) return program.error();
  fs::path path = entry_path();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return autostart_error("cannot create " + path.parent_path().string() + ": " + ec.message());
  return write_entry(path, autostart_entry(program.value()));
}

Result<Done, SystemError> autostart_enable() { return autostart_enable_for("/proc/self/exe"); }

Result<Done, SystemError> autostart_disable() {
  std::error_code ec;
  fs::remove(entry_path(), ec);
  if (ec) return autostart_error("cannot remove " + entry_path().string() + ": " + ec.message());
  return Done{};
}

}  // namespace tovik

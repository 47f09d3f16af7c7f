#include "platform/linux/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace tovik {
namespace {

// A file a session could start: regular, and executable for this user.
std::optional<struct stat> runnable_file(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    return std::nullopt;
  }
  return status;
}

}  // namespace

Result<std::string, SystemError> program_file(const char* link) {
  std::error_code ec;
  std::string path = std::filesystem::read_symlink(link, ec).string();
  struct stat running {};
  if (ec || ::stat(link, &running) != 0) {
    return SystemError{"cannot find the program file: " +
                       (ec ? ec : std::error_code(errno, std::generic_category())).message()};
  }
  // Still the running file under its own name, even a name that happens to
  // end with the kernel's mark.
  if (auto named = runnable_file(path);
      named && named->st_dev == running.st_dev && named->st_ino == running.st_ino)
    return path;
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) path.resize(path.size() - deleted.size());
  if (runnable_file(path)) return path;
  return SystemError{"cannot find the program file: nothing runnable is at " + path + " any more"};
}

}  // namespace tovik

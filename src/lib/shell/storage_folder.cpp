#include "lib/shell/storage_folder.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace tovik {
namespace {

// About what one save of the preferences writes: a full disk with less room
// than this refuses the page's saves too.
constexpr std::size_t probe_size = 4096;

std::string text_of(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

// Writes the probe file; the error of the step that failed, if any.
std::error_code write_probe(const std::filesystem::path& file) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) {
    static constexpr std::array<char, probe_size> block{};
    out.write(block.data(), block.size());
    out.flush();
    if (out) out.close();
  }
  if (!out.fail()) return {};
  // The streams keep no error of their own: the system's is the cause.
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

}  // namespace

std::optional<std::string> storage_folder_problem(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return "cannot make the folder (" + error.message() + ")";
  const std::filesystem::path probe = folder / ".tovik-write-check";
  const std::error_code written = write_probe(probe);
  std::filesystem::remove(probe, error);
  if (written) return "cannot write into it (" + written.message() + ")";
  return std::nullopt;
}

bool check_storage_folder(const std::filesystem::path& folder) {
  const std::optional<std::string> problem = storage_folder_problem(folder);
  if (problem) {
    std::fprintf(stderr, "Tovik cannot keep its settings in %s: %s\n", text_of(folder).c_str(),
                 problem->c_str());
  }
  return !problem;
}

}  // namespace tovik

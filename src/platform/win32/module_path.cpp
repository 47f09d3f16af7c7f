/*
 * Finds a module's file by growing the buffer until the path fits, and cuts the folder from it.
 */
#include "platform/win32/module_path.h"

namespace tovik {

std::wstring module_path(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that was cut short fills the buffer, so length equals its size; then 260 becomes 520
    // and so on.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring module_folder(HMODULE module) {
  const std::wstring path = module_path(module);
  // Without a backslash, npos + 1 wraps to 0 and the folder is empty, as for an unreadable path.
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

}  // namespace tovik

// Start at login through the current user's Run key, as Windows' own
// settings see it: the Run value names the program, and Task Manager's
// switch for it lives in the StartupApproved\Run value of the same name
// (first byte even: allowed; odd: turned off by the user).
#include "platform/autostart.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/module_path.h"
#include "platform/win32/system_error.h"

namespace tovik {
namespace {

constexpr const wchar_t* run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* approved_key =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* value_name = L"Tovik";

SystemError autostart_error(std::string_view what, LSTATUS code) {
  return SystemError{system_error_text(what, static_cast<std::uint32_t>(code))};
}

// Written as Windows writes an item the user has allowed.
constexpr BYTE approved_enabled[12] = {0x02};

LSTATUS write_value(const wchar_t* key, DWORD type, const void* data, DWORD size) {
  return RegSetKeyValueW(HKEY_CURRENT_USER, key, value_name, type, data, size);
}

}  // namespace

Result<bool, SystemError> autostart_is_enabled() {
  const LSTATUS run =
      RegGetValueW(HKEY_CURRENT_USER, run_key, value_name,
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr, nullptr);
  if (run == ERROR_FILE_NOT_FOUND) return false;
  if (run != ERROR_SUCCESS && run != ERROR_MORE_DATA)
    return autostart_error("Could not read the Run key", run);
  std::vector<BYTE> approved(64);
  DWORD size = static_cast<DWORD>(approved.size());
  const LSTATUS state = RegGetValueW(HKEY_CURRENT_USER, approved_key, value_name, RRF_RT_REG_BINARY, nullptr,
                                     approved.data(), &size);
  if (state == ERROR_FILE_NOT_FOUND) return true;  // nobody has turned it off
  if (state != ERROR_SUCCESS) return autostart_error("Could not read the StartupApproved key", state);
  return size == 0 || approved[0] % 2 == 0;
}

Result<Done, SystemError> autostart_enable() {
  const std::wstring program = module_path(nullptr);
  if (program.empty())
    return autostart_error("Could not find the program file", static_cast<LSTATUS>(GetLastError()));
  const std::wstring command = L"\"" + program + L"\"";
  const auto command_size = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  if (LSTATUS written = write_value(run_key, REG_SZ, command.c_str(), command_size);
      written != ERROR_SUCCESS) {
    return autostart_error("Could not write the Run key", written);
  }
  // Enabling from the program is the user's choice: it lifts an earlier
  // "disabled" from Task Manager too.
  if (LSTATUS written = write_value(approved_key, REG_BINARY, approved_enabled, sizeof approved_enabled);
      written != ERROR_SUCCESS) {
    return autostart_error("Could not write the StartupApproved key", written);
  }
  return Done{};
}

Result<Done, SystemError> autostart_disable() {
  const LSTATUS removed = RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, value_name);
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) {
    return autostart_error("Could not remove the Run key's value", removed);
  }
  return Done{};
}

}  // namespace tovik

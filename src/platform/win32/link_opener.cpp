#include "platform/link_opener.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdint>

#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace tovik {

Result<Done, SystemError> open_address(std::string_view address) {
  const std::optional<std::wstring> wide = to_wide(address);
  if (!wide) return SystemError{"The address is not UTF-8 text"};
  // ShellExecuteW answers a value above 32 on success; on failure the
  // thread's last error says why.
  const auto result = reinterpret_cast<std::intptr_t>(
      ShellExecuteW(nullptr, L"open", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) {
    return SystemError{system_error_text("No application opens this address", GetLastError())};
  }
  return Done{};
}

}  // namespace tovik

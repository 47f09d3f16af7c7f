/*
 * Builds one line of failure text from the caller's words, the system's message when there is one,
 * and the code, which is appended in either case.
 */
#include "platform/win32/system_error.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace tovik {

std::string system_error_text(std::string_view what, std::uint32_t code) {
  std::string text(what);
  wchar_t* message = nullptr;
  // WinHTTP's codes have their texts in winhttp.dll, not in the system table.
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                      FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_HMODULE;
  const DWORD length = FormatMessageW(flags, GetModuleHandleW(L"winhttp.dll"), code, 0,
                                      reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::optional<std::string> described = length > 0 ? from_wide({message, length}) : std::nullopt;
  // The message buffer was allocated by FormatMessageW and is freed here, after from_wide has made
  // its own copy; freeing null does nothing.
  LocalFree(message);
  if (described) {
    // System messages usually end in a full stop and a line break, so "Access is denied.\r\n"
    // becomes "Access is denied" before " (error 5)" follows.
    while (!described->empty() && (described->back() == '\n' || described->back() == '\r' ||
                                   described->back() == ' ' || described->back() == '.')) {
      described->pop_back();
    }
  }
  if (described && !described->empty()) text.append(": ").append(*described);
  text.append(" (error ").append(std::to_string(code)).append(")");
  return text;
}

}  // namespace tovik

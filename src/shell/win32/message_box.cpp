/*
 * Puts the text in a blocking box unless start_up_message_to_stderr has already taken it.
 */
#include "shell/win32/message_box.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace tovik {

void show_start_up_message(std::string_view text) {
  if (start_up_message_to_stderr(text)) return;
  // Text that to_wide cannot convert still brings up a box.
  const std::wstring wide = to_wide(text).value_or(L"Tovik cannot start.");
  MessageBoxW(nullptr, wide.c_str(), L"Tovik", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tovik

#include "record.h"

#include "platform/win32/module_path.h"

namespace tovik::stand_in {
namespace {

// Kept from the first line on, so that the last line needs no allocation.
const std::wstring& record_path() {
  static const std::wstring& path = *new std::wstring(stand_in_folder() + L"record.txt");
  return path;
}

void append(const char* bytes, DWORD size) {
  // Each line is one write at the end of the file, so lines from the host
  // and from the browser process never mix.
  HANDLE file = CreateFileW(record_path().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes, size, &written, nullptr);
  CloseHandle(file);
}

}  // namespace

std::wstring own_folder() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&own_folder), &self);
  return module_folder(self);
}

std::wstring stand_in_folder() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"TOVIK_WEBVIEW2_STAND_IN", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return own_folder();
  std::wstring named(folder, length);
  if (named.back() != L'\\') named += L'\\';
  return named;
}

void record(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  append(text.data(), static_cast<DWORD>(text.size()));
}

void record_at_exit(const char* line) { append(line, static_cast<DWORD>(lstrlenA(line))); }

}  // namespace tovik::stand_in

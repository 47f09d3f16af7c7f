// The stand-in's browser process: started by an environment with the host's
// process id and the name of the event that tells it to end. It ends a
// moment after that event, as a real browser process does once it has
// written the page's storage, or when the host's process ends first; with
// "lingers" it waits for the host alone.
#include <windows.h>

#include <cwchar>
#include <string>

#include "record.h"

namespace {

// How long the browser process takes to end once told to.
constexpr DWORD ending_takes_ms = 500;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using tovik::stand_in::record;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 3) return 2;
  const auto host_id = static_cast<DWORD>(std::wcstoul(arguments[1], nullptr, 10));
  HANDLE host = OpenProcess(SYNCHRONIZE, FALSE, host_id);
  HANDLE end = OpenEventW(SYNCHRONIZE, FALSE, arguments[2]);
  const bool lingers = count > 3 && std::wstring(arguments[3]) == L"lingers";
  LocalFree(arguments);
  if (host == nullptr) {
    record("browser process: the host ended first");
    return 1;
  }
  // No end event: its environment was let go before this process started.
  if (lingers || end != nullptr) {
    HANDLE waits[] = {host, end};
    if (WaitForMultipleObjects(lingers || end == nullptr ? 1 : 2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
      record("browser process: the host ended first");
      return 1;
    }
  }
  Sleep(ending_takes_ms);
  record("browser process exited");
  return 0;
}

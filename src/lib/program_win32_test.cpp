// The Windows program started where no WebView2 runtime is installed (as
// under Wine): it tells the user what to install and ends at start-up.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::wstring program_path() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, length);
  folder.resize(folder.find_last_of(L'\\') + 1);
  const std::string name = TOVIK_PROGRAM;
  return folder + std::wstring(name.begin(), name.end());
}

TEST(WindowsProgram, WithoutAWebView2RuntimeItNamesWhatToInstallAndEndsWithAFailure) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  // The test flavour writes the message box's text to standard error.
  SetEnvironmentVariableW(L"TOVIK_MESSAGE_BOX", L"stderr");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program_path() + L"\"";
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &process))
      << GetLastError();
  CloseHandle(write);
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(read);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  EXPECT_NE(code, 0u);
  EXPECT_NE(output.find("message box: Tovik needs the Microsoft Edge WebView2 Runtime"), std::string::npos)
      << output;
  EXPECT_NE(output.find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos);
  EXPECT_NE(output.find("error while running Tovik: the Microsoft Edge WebView2 Runtime is not installed"),
            std::string::npos)
      << output;
}

}  // namespace

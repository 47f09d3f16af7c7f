// The Windows program started where no WebView2 runtime is installed (as
// under Wine): it tells the user what to install and ends at start-up. The
// test flavour can be asked to write that message to standard error; the
// product, which users get, honours no variable of the tests.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A program beside this test program, or at a path relative to its folder.
std::wstring beside_this_test(const std::string& relative) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  path.resize(path.find_last_of(L'\\') + 1);
  for (char c : relative) path.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
  return path;
}

struct Ended {
  DWORD exit_code = 0;
  std::string output;  // standard output and error together
};

// Runs the program until it ends; `meanwhile` runs with its process handle
// while it runs.
Ended run_program(const std::wstring& path, const std::function<void(HANDLE process)>& meanwhile = {}) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  EXPECT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  // The test flavour writes the message box's text to standard error when
  // asked; the product must not even know the name. The substitute cloud's
  // address is there too: nothing listens at it.
  SetEnvironmentVariableW(L"TOVIK_MESSAGE_BOX", L"stderr");
  SetEnvironmentVariableW(L"TOVIK_TEST_CLOUD_URL", L"https://127.0.0.1:1");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + path + L"\"";
  const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process) != FALSE;
  CloseHandle(write);
  Ended ended;
  if (!started) {
    ADD_FAILURE() << "cannot start the program: error " << GetLastError();
    CloseHandle(read);
    return ended;
  }
  if (meanwhile) meanwhile(process.hProcess);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  GetExitCodeProcess(process.hProcess, &ended.exit_code);
  TerminateProcess(process.hProcess, 1);  // one that outlived its bound
  // What it wrote waits in the pipe (a few lines). Only that is read, not up
  // to the pipe's end: a process that Wine starts for the program may hold
  // its write end long after.
  char buffer[4096];
  DWORD available = 0, got = 0;
  while (PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
         ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    ended.output.append(buffer, got);
  }
  CloseHandle(read);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return ended;
}

constexpr char runtime_message[] = "Tovik needs the Microsoft Edge WebView2 Runtime";
constexpr char start_up_failure[] =
    "error while running Tovik: the Microsoft Edge WebView2 Runtime is not installed";

TEST(WindowsProgram, WithoutAWebView2RuntimeItNamesWhatToInstallAndEndsWithAFailure) {
  const Ended ended = run_program(beside_this_test(TOVIK_PROGRAM));
  EXPECT_NE(ended.exit_code, 0u);
  EXPECT_NE(ended.output.find(std::string("message box: ") + runtime_message), std::string::npos)
      << ended.output;
  EXPECT_NE(ended.output.find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos);
  EXPECT_NE(ended.output.find(start_up_failure), std::string::npos) << ended.output;
}

// The process's message box "Tovik", once it shows, with the texts of its
// parts; null if the process ends first or the time is up.
HWND message_box_of(HANDLE process, std::wstring& texts) {
  struct Search {
    DWORD process_id;
    HWND found = nullptr;
  } search{GetProcessId(process)};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (search.found == nullptr && std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(process, 50) == WAIT_TIMEOUT) {
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(data);  // NOLINT(performance-no-int-to-ptr)
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t class_name[16] = {}, title[16] = {};
          GetClassNameW(window, class_name, 16);
          GetWindowTextW(window, title, 16);
          if (owner != s.process_id || std::wstring(class_name) != L"#32770" ||
              std::wstring(title) != L"Tovik" || !IsWindowVisible(window)) {
            return TRUE;
          }
          s.found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
  }
  if (search.found != nullptr) {
    EnumChildWindows(
        search.found,
        [](HWND child, LPARAM data) -> BOOL {
          wchar_t text[512] = {};
          GetWindowTextW(child, text, 512);
          *reinterpret_cast<std::wstring*>(data) +=
              std::wstring(text) + L"\n";  // NOLINT(performance-no-int-to-ptr)
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
  }
  return search.found;
}

TEST(WindowsProduct, ShowsItsStartUpMessageInABoxWhateverTheEnvironmentSays) {
  bool box_shown = false;
  std::wstring texts;
  const Ended ended = run_program(beside_this_test(TOVIK_PRODUCT_PROGRAM), [&](HANDLE process) {
    HWND box = message_box_of(process, texts);
    box_shown = box != nullptr;
    // The user reads it and presses OK.
    if (box_shown) PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(box_shown) << "no message box; the program wrote: " << ended.output;
  EXPECT_NE(texts.find(L"Microsoft Edge WebView2 Runtime"), std::wstring::npos);
  EXPECT_EQ(ended.output.find("message box:"), std::string::npos) << ended.output;
  EXPECT_NE(ended.exit_code, 0u);
}

// Every name of the form TOVIK_… that stands as a text of its own in the
// program file (not inside a longer name such as the page's
// __TOVIK_BRIDGE__), in single-byte or UTF-16 text: any variable the program
// could look up has its name there.
std::set<std::string> variable_names(const std::string& bytes) {
  const auto name_char = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
  const auto in_word = [&](char c) { return name_char(c) || (c >= 'a' && c <= 'z'); };
  std::set<std::string> names;
  for (std::size_t width : {1u, 2u}) {
    std::string prefix;
    for (char c : std::string("TOVIK_")) prefix += std::string(1, c) + std::string(width - 1, '\0');
    for (std::size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
      if (at >= width && in_word(bytes[at - width])) continue;
      std::string name;
      for (std::size_t i = at; i + width <= bytes.size() && name_char(bytes[i]); i += width) {
        if (width == 2 && bytes[i + 1] != '\0') break;
        name += bytes[i];
      }
      names.insert(name);
    }
  }
  return names;
}

TEST(WindowsProduct, NamesNoVariableOfTheTests) {
  std::ifstream file(std::filesystem::path(beside_this_test(TOVIK_PRODUCT_PROGRAM)), std::ios::binary);
  ASSERT_TRUE(file) << "no product program";
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 100000u);
  std::string found;
  for (const std::string& name : variable_names(bytes)) found += name + " ";
  EXPECT_EQ(found, "");
}

}  // namespace

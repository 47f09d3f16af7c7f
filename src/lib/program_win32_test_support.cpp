#include "lib/program_win32_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tovik::testing {
namespace {

namespace fs = std::filesystem;

// The build's files by their host paths, which Wine shows on drive Z:.
fs::path built(std::string_view host_path) {
  // The host path must be absolute: /out/tovik.exe becomes Z:\out\tovik.exe, while one without the
  // leading slash would be taken relative to the drive's current folder.
  std::string path = "Z:" + std::string(host_path);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

fs::path scratch_folder() {
  static int runs = 0;
  fs::path folder = fs::temp_directory_path() /
                    ("tovik-program-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs));
  // Process ids are reused, so an earlier test process may have left a folder of this name, and
  // copy_file throws when its target exists.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void place_stand_in(const fs::path& folder, const fs::path& library_name) {
  fs::create_directories(folder);
  fs::copy_file(built(TOVIK_WEBVIEW2_STAND_IN), folder / library_name);
  fs::copy_file(built(TOVIK_WEBVIEW2_STAND_IN_BROWSER), folder / "webview2_stand_in_browser.exe");
}

// Where the runtime's updater records the installed runtime's folder, in
// the view of the registry the program reads.
constexpr wchar_t runtime_key[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

void install_runtime(const fs::path& runtime_folder) {
  // The library goes two levels below runtime_folder, but the registry value names only
  // runtime_folder itself.
  place_stand_in(runtime_folder / "EBWebView" / "x64", "EmbeddedBrowserWebView.dll");
  HKEY key = nullptr;
  // KEY_WOW64_32KEY picks the 32-bit view of the registry; uninstall_runtime has to pass the same
  // flag to delete the same key.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, runtime_key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const std::wstring value = runtime_folder.wstring();
  // The length is in bytes and includes the closing null: a path of 20 characters gives 42.
  RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

void uninstall_runtime() { RegDeleteKeyExW(HKEY_CURRENT_USER, runtime_key, KEY_WOW64_32KEY, 0); }

void read_available(HANDLE pipe, std::string& into) {
  char buffer[4096];
  DWORD available = 0;
  DWORD got = 0;
  // Peeking first keeps ReadFile from blocking on an empty pipe, which would stop the polling loop
  // and its time limit.
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
         ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) && got > 0) {
    into.append(buffer, got);
  }
}

// A file that does not exist yet gives no lines, so this may be called before the child has
// written anything.
std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

fs::path program_file(Program program) {
  return built(program == Program::product ? TOVIK_PRODUCT_PROGRAM : TOVIK_PROGRAM);
}

// Returns record.size() when nothing matches, so callers can compare positions but must check
// before indexing.
std::size_t ProgramRun::find(std::string_view text, std::size_t from) const {
  for (std::size_t i = from; i < record.size(); ++i) {
    if (record[i].find(text) != std::string::npos) return i;
  }
  return record.size();
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
std::size_t ProgramRun::count(std::string_view text) const {
  std::size_t found = 0;
  for (const std::string& line : record) found += line.find(text) != std::string::npos ? 1 : 0;
  return found;
}

std::string ProgramRun::record_text() const {
  std::string text;
  for (const std::string& line : record) text += line + "\n";
  return text;
}

ProgramRun run_program(StandInRuntime runtime, std::string_view script, const RunOptions& options) {
  const fs::path folder = scratch_folder();
  const fs::path program = folder / "tovik.exe";
  fs::copy_file(program_file(options.program), program);
  const bool beside = runtime == StandInRuntime::beside_program || runtime == StandInRuntime::both;
  const bool installed = runtime == StandInRuntime::installed || runtime == StandInRuntime::both;
  if (beside) place_stand_in(folder, "WebView2Loader.dll");
  if (installed) install_runtime(folder / "runtime");
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the program starts.
  std::ofstream(folder / "script.txt") << script;

  SetEnvironmentVariableW(L"TOVIK_WEBVIEW2_STAND_IN", folder.wstring().c_str());
  // Set for the product too, which must not even know the names.
  SetEnvironmentVariableW(L"TOVIK_MESSAGE_BOX", L"stderr");
  SetEnvironmentVariableW(L"TOVIK_TEST_CLOUD_URL", L"https://127.0.0.1:1");

  ProgramRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  CreatePipe(&read, &write, &inherit, 0);
  // Only the write end should reach the child, so the read end loses the inheritance that
  // CreatePipe gave to both.
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION process{};
  // The quotes keep a folder name with spaces in one piece. The string is not const because
  // CreateProcessW may write to its command line.
  std::wstring command = L"\"" + program.wstring() + L"\"";
  const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.wstring().c_str(), &startup, &process) != FALSE;
  CloseHandle(write);
  if (started) {
    // Read while it runs, so that a full pipe never holds it up, and once it
    // has ended only what is left: a process that Wine started for it may
    // hold the pipe open long after.
    const ULONGLONG deadline = GetTickCount64() + 60000;
    do {
      read_available(read, run.output);
      if (options.meanwhile) options.meanwhile(process.hProcess, lines_of(folder / "record.txt"));
      // The wait is also the loop's pause, up to 50 milliseconds a turn.
      run.ended = WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0;
    } while (!run.ended && GetTickCount64() < deadline);
    if (!run.ended) TerminateProcess(process.hProcess, 99);
    // TerminateProcess returns before the process is gone; waiting makes the exit code and the
    // record final.
    WaitForSingleObject(process.hProcess, INFINITE);
    read_available(read, run.output);
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  } else {
    run.output = "cannot start the program: error " + std::to_string(GetLastError());
  }
  CloseHandle(read);
  run.record = lines_of(folder / "record.txt");

  // Left registered, the runtime would also be found by a later run that asks for none.
  if (installed) uninstall_runtime();
  // A browser process of the stand-in may still be ending.
  std::error_code ignored;
  // Windows does not delete the file of a running program, so this retries up to 50 times, 100
  // milliseconds apart. A folder that still remains does not fail the test.
  for (int attempt = 0; attempt < 50 && fs::exists(folder); ++attempt) {
    fs::remove_all(folder, ignored);
    if (fs::exists(folder)) Sleep(100);
  }
  return run;
}

}  // namespace tovik::testing

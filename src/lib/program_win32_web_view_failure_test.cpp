// The Windows program when its web view fails, with the stand-in WebView2
// runtime beside it: a failure to make the web view reaches the user in a
// message box (the test flavour writes it to standard error), controller
// creation is tried once more as WebView2 advises, the program keeps
// working when a process of its web view fails later, within a bound of
// restarts in a row, and a storage folder that cannot be written is told.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "lib/program_win32_test_support.h"

namespace tovik::testing {
namespace {

TEST(WindowsProgramWebViewFailure, AFailedEnvironmentIsShownInAMessageBox) {
  const ProgramRun run = run_program(StandInRuntime::beside_program, "fail environment 0x80070005\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_NE(run.exit_code, 0u);
  EXPECT_NE(
      run.output.find("message box: Tovik cannot show its window: the WebView2 runtime could not make its "
                      "environment (error 0x80070005)."),
      std::string::npos)
      << run.output;
}

TEST(WindowsProgramWebViewFailure, ControllerCreationIsTriedOnceMoreUnlessTheStateForbidsIt) {
  const struct {
    const char* failures;
    std::size_t attempts;
    const char* shown;  // null: the second attempt makes the web view
  } cases[] = {
      {"fail controller 0x80004005\n", 2, nullptr},
      {"fail controller 0x80004005\nfail controller 0x80004005\n", 2, "(error 0x80004005)"},
      // HRESULT_FROM_WIN32(ERROR_INVALID_STATE)
      {"fail controller 0x8007139F\n", 1, "(error 0x8007139F)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failures);
    const ProgramRun run =
        run_program(StandInRuntime::beside_program, std::string(c.failures) + "call quit_app\n");
    ASSERT_TRUE(run.ended) << run.output << run.record_text();
    EXPECT_EQ(run.count("call ICoreWebView2Environment.CreateCoreWebView2Controller"), c.attempts)
        << run.record_text();
    if (c.shown == nullptr) {
      EXPECT_EQ(run.exit_code, 0u) << run.output;
      EXPECT_TRUE(run.has("page: loaded http://tovik.localhost/index.html")) << run.record_text();
    } else {
      EXPECT_NE(run.exit_code, 0u);
      EXPECT_NE(
          run.output.find("message box: Tovik cannot show its window: the WebView2 runtime could not make "
                          "the web view " +
                          std::string(c.shown)),
          std::string::npos)
          << run.output;
    }
  }
}

TEST(WindowsProgramWebViewFailure, AFailedOrHungRendererReloadsThePage) {
  const ProgramRun run = run_program(StandInRuntime::beside_program,
                                     "process-failed 1\n"  // the render process exited
                                     "process-failed 2\n"  // it does not respond
                                     "call system_language\n"
                                     "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(run.count("call ICoreWebView2.Reload"), 2u) << run.record_text();
  EXPECT_EQ(run.count("page: loaded http://tovik.localhost/index.html"), 3u) << run.record_text();
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":1,\"ok\":true")) << run.record_text();
}

TEST(WindowsProgramWebViewFailure, AFailedBrowserProcessGetsANewWebView) {
  const ProgramRun run = run_program(StandInRuntime::beside_program,
                                     "process-failed 0\n"  // the browser process exited
                                     "call system_language\n"
                                     "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  const std::size_t failed = run.find("browser process fails");
  ASSERT_LT(failed, run.record.size()) << run.record_text();
  // The old web view is let go, a new one made and the page loaded in it;
  // the bridge works there.
  const std::size_t closed = run.find("call ICoreWebView2Controller.Close", failed);
  const std::size_t made = run.find("controller made", failed);
  EXPECT_LT(closed, made) << run.record_text();
  EXPECT_LT(run.find("page: loaded http://tovik.localhost/index.html", made), run.record.size())
      << run.record_text();
  EXPECT_LT(run.find("PostWebMessageAsJson {\"id\":1,\"ok\":true", made), run.record.size())
      << run.record_text();
  EXPECT_FALSE(run.has("used after Close")) << run.record_text();
}

// Shows the program's popup and brings it to the foreground, as a click on
// the tray icon does; the popup hands its focus to the web view.
void open_popup(HANDLE process) {
  struct Search {
    DWORD process;
    HWND popup;
  } search{GetProcessId(process), nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto* wanted =
            reinterpret_cast<Search*>(data);  // NOLINT(performance-no-int-to-ptr): EnumWindows's own
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (owner != wanted->process || std::wstring_view(name) != L"TovikPopup") return TRUE;
        wanted->popup = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.popup == nullptr) return;
  ShowWindow(search.popup, SW_SHOW);
  SetForegroundWindow(search.popup);
}

// Four failures in a row: three restarts, then the page stays down until the
// popup opens, which restarts it once more; the script goes on in it.
TEST(WindowsProgramWebViewFailure, APageThatKeepsFailingStaysDownUntilThePopupOpens) {
  const struct {
    const char* what;
    const char* failure;
    const char* restart;  // the record's line for each start of the page
    std::size_t starts;   // before the first failure
  } cases[] = {
      {"the renderer exits", "process-failed 1\n", "call ICoreWebView2.Reload", 0},
      {"the browser process exits", "process-failed 0\n", "controller made", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script;
    for (int failure = 0; failure < 4; ++failure) script += c.failure;
    script += "call system_language\ncall quit_app\n";
    // The record's length when the popup was opened; a restart before it
    // came without the user.
    std::size_t opened_at = 0;
    std::optional<std::chrono::steady_clock::time_point> fourth_failure;
    const auto user_opens_the_popup_later = [&](HANDLE process, const std::vector<std::string>& record) {
      if (opened_at != 0) return;
      std::size_t failures = 0;
      for (const std::string& line : record)
        failures += line.find("page: step process-failed") != std::string::npos;
      if (failures < 4) return;
      const auto now = std::chrono::steady_clock::now();
      if (!fourth_failure) fourth_failure = now;
      // A restart would come within this bound; waiting can make the check
      // miss one, never fail a sound program.
      if (now - *fourth_failure < std::chrono::seconds(2)) return;
      opened_at = record.size();
      open_popup(process);
    };
    const ProgramRun run =
        run_program(StandInRuntime::beside_program, script, {.meanwhile = user_opens_the_popup_later});
    ASSERT_TRUE(run.ended) << run.output << run.record_text();
    EXPECT_EQ(run.exit_code, 0u) << run.output;
    ASSERT_NE(opened_at, 0u) << "the program ended before the popup was opened\n" << run.record_text();
    EXPECT_EQ(run.count(c.restart), c.starts + 4) << run.record_text();
    std::size_t last = run.record.size();
    for (std::size_t at = run.find(c.restart); at < run.record.size(); at = run.find(c.restart, at + 1))
      last = at;
    EXPECT_GE(last, opened_at) << "the fourth restart came before the popup opened\n" << run.record_text();
    EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":1,\"ok\":true")) << run.record_text();
  }
}

TEST(WindowsProgramWebViewFailure, AStorageFolderThatCannotBeWrittenIsToldToThePage) {
  PWSTR local = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
  const std::filesystem::path app_folder = std::filesystem::path(local) / "app.tovik.desktop";
  CoTaskMemFree(local);
  std::filesystem::remove_all(app_folder);
  std::ofstream(app_folder) << "a plain file";
  const ProgramRun run = run_program(StandInRuntime::beside_program, "call quit_app\n");
  std::filesystem::remove(app_folder);
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_TRUE(run.has("storage not writable")) << run.record_text();
  const std::u8string folder = (app_folder / "WebView2").u8string();
  EXPECT_NE(run.output.find("Tovik cannot keep its settings in " + std::string(folder.begin(), folder.end()) +
                            ": cannot make the folder ("),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace tovik::testing

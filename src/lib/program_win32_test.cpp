// The Windows program started as a user starts it: without a WebView2
// runtime (as under Wine), and with the stand-in runtime, which plays the
// page against the program's web view host and records every call.
#include <gtest/gtest.h>

#include "lib/program_win32_test_support.h"

namespace tovik::testing {
namespace {

TEST(WindowsProgram, WithoutAWebView2RuntimeItNamesWhatToInstallAndEndsWithAFailure) {
  const ProgramRun run = run_program(StandInRuntime::none, "");
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.exit_code, 0u);
  EXPECT_NE(run.output.find("message box: Tovik needs the Microsoft Edge WebView2 Runtime"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos);
  EXPECT_NE(
      run.output.find("error while running Tovik: the Microsoft Edge WebView2 Runtime is not installed"),
      std::string::npos)
      << run.output;
}

TEST(WindowsProgram, StartsWholeServesThePageAndKeepsItOnItsOrigin) {
  const ProgramRun run = run_program(StandInRuntime::beside_program,
                                     "navigate https://example.com/\n"
                                     "navigate http://tovik.localhost.example.com/\n"
                                     "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  // The page's storage in the user's own folder.
  EXPECT_TRUE(run.has("user data folder C:\\users\\")) << run.record_text();
  EXPECT_TRUE(run.has("\\AppData\\Local\\app.tovik.desktop\\WebView2")) << run.record_text();
  // Settings, the file handler and the bridge are in place before the page
  // loads.
  const std::size_t navigate = run.find("call ICoreWebView2.Navigate http://tovik.localhost/index.html");
  ASSERT_LT(navigate, run.record.size()) << run.record_text();
  for (const char* before :
       {"ICoreWebView2Settings.put_IsStatusBarEnabled 0", "ICoreWebView2Settings.put_AreDevToolsEnabled 0",
        "ICoreWebView2Settings.put_IsZoomControlEnabled 0",
        "ICoreWebView2.AddWebResourceRequestedFilter http://tovik.localhost/* 0",
        "ICoreWebView2.add_WebResourceRequested", "ICoreWebView2.add_NavigationStarting",
        "ICoreWebView2.add_WebMessageReceived", "ICoreWebView2.add_NewWindowRequested",
        "bridge script: an invoke key, posts through window.chrome.webview"}) {
    EXPECT_LT(run.find(before), navigate) << before << "\n" << run.record_text();
  }
  EXPECT_FALSE(run.has("navigated before the bridge script")) << run.record_text();
  // The document with its policy, then the files it names.
  const std::size_t document = run.find("page: served /index.html 200 text/html");
  ASSERT_LT(document, run.record.size()) << run.record_text();
  EXPECT_NE(run.record[document].find("security policy default-src 'self'"), std::string::npos)
      << run.record[document];
  EXPECT_LT(run.find("page: served /assets/index-", document), run.record.size()) << run.record_text();
  EXPECT_FALSE(run.has("page: no answer for")) << run.record_text();
  EXPECT_FALSE(run.has("is not the host's to serve")) << run.record_text();
  EXPECT_TRUE(run.has("page: loaded http://tovik.localhost/index.html"));
  // Nothing off the origin.
  EXPECT_TRUE(run.has("page: navigation to https://example.com/ cancelled")) << run.record_text();
  EXPECT_TRUE(run.has("page: navigation to http://tovik.localhost.example.com/ cancelled"))
      << run.record_text();
  EXPECT_FALSE(run.has("wrong thread")) << run.record_text();
}

TEST(WindowsProgram, AnswersTheBridgeOnTheUiThreadAndRefusesWhatIsNotTheRightCall) {
  const ProgramRun run = run_program(
      StandInRuntime::beside_program,
      "call system_language\n"
      // Answered from a worker thread.
      "call warm_up\n"
      "send {\"id\":10,\"key\":\"00000000000000000000000000000000\",\"command\":\"system_language\"}\n"
      "send {\"id\":11,\"key\":\"$KEY\",\"command\":\"no_such_command\",\"args\":{}}\n"
      "send {\"key\":\"$KEY\",\"command\":\"quit_app\",\"args\":{}}\n"
      "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":1,\"ok\":true,\"value\":\"")) << run.record_text();
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":2,\"ok\":true,\"value\":null}")) << run.record_text();
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":10,\"ok\":false,\"error\":")) << run.record_text();
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":11,\"ok\":false,\"error\":")) << run.record_text();
  // A message without an id has no reply to find it, and is not run.
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":3,\"ok\":true,\"value\":null}")) << run.record_text();
  EXPECT_FALSE(run.has("wrong thread")) << run.record_text();
}

TEST(WindowsProgram, ThroughTheInstalledRuntimeItHandsOverOptionsOfItsOwn) {
  const ProgramRun run = run_program(StandInRuntime::installed, "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output << run.record_text();
  EXPECT_TRUE(
      run.has("runtime: CreateWebViewEnvironmentWithOptionsInternal, check running instance 1, runtime "
              "type 0, user data folder C:\\users\\"))
      << run.record_text();
  EXPECT_TRUE(
      run.has("options: AdditionalBrowserArguments \"\", Language \"\", TargetCompatibleBrowserVersion "
              "\"123.0.2420.47\", AllowSingleSignOnUsingOSPrimaryAccount 0"))
      << run.record_text();
  EXPECT_TRUE(run.has("page: loaded http://tovik.localhost/index.html")) << run.record_text();
}

TEST(WindowsProgram, TheLoaderBesideTheProgramComesBeforeTheInstalledRuntime) {
  const ProgramRun run = run_program(StandInRuntime::both, "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output << run.record_text();
  EXPECT_TRUE(run.has("loader: CreateCoreWebView2EnvironmentWithOptions")) << run.record_text();
  EXPECT_FALSE(run.has("runtime: ")) << run.record_text();
}

TEST(WindowsProgram, AtQuitTheWebViewIsClosedAndItsBrowserProcessAwaited) {
  const ProgramRun run = run_program(StandInRuntime::beside_program, "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  // The browser process writes what the page stored before it ends.
  const std::size_t closed = run.find("call ICoreWebView2Controller.Close");
  const std::size_t browser_ended = run.find("browser process exited");
  EXPECT_LT(run.find("call ICoreWebView2.get_BrowserProcessId"), closed) << run.record_text();
  EXPECT_LT(closed, browser_ended) << run.record_text();
  EXPECT_LT(browser_ended, run.find("host process ended")) << run.record_text();
}

TEST(WindowsProgram, ABrowserProcessThatDoesNotEndHoldsTheQuitBackOnlyForAWhile) {
  const ProgramRun run = run_program(StandInRuntime::beside_program, "browser lingers\ncall quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_LT(run.find("call ICoreWebView2Controller.Close"), run.find("host process ended"))
      << run.record_text();
}

}  // namespace
}  // namespace tovik::testing

// The Windows program when its web view fails, with the stand-in WebView2
// runtime beside it: a failure to make the web view reaches the user in a
// message box (the test flavour writes it to standard error), controller
// creation is tried once more as WebView2 advises, and the program keeps
// working when a process of its web view fails later.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tovik::testing

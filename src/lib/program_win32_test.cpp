// The Windows program started as a user starts it: without a WebView2
// runtime (as under Wine), and with the stand-in runtime, which plays the
// page against the program's web view host and records every call. The
// product, which users get, honours no variable of the tests.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "lib/program_win32_test_support.h"

namespace tovik::testing {
namespace {

TEST(WindowsProgram, WithoutAWebView2RuntimeItNamesWhatToInstallAndEndsWithAFailure) {
  const ProgramRun run = run_program(StandInRuntime::none, "");
  // A run that overstays its time is killed with exit code 99, which is not zero either, so this
  // check comes first: it keeps a hang from passing as the expected failure.
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.exit_code, 0u);
  // The message is found in the output because run_program sets TOVIK_MESSAGE_BOX to stderr; with
  // a real box the program would wait for a user.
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
  // The script first tries to leave the origin twice, then quits. Without the quit_app call the
  // run would last until the time limit and fail on run.ended.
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
  // find gives record.size() for a text that no line holds. Were the navigation not recorded, each
  // line below that is present would count as earlier, so its presence is settled first.
  ASSERT_LT(navigate, run.record.size()) << run.record_text();
  for (const char* before :
       {"ICoreWebView2Settings.put_IsStatusBarEnabled 0", "ICoreWebView2Settings.put_AreDevToolsEnabled 0",
        "ICoreWebView2Settings.put_IsZoomControlEnabled 0",
        "ICoreWebView2.AddWebResourceRequestedFilter http://tovik.localhost/* 0",
        "ICoreWebView2.add_WebResourceRequested", "ICoreWebView2.add_NavigationStarting",
        "ICoreWebView2.add_WebMessageReceived", "ICoreWebView2.add_NewWindowRequested",
        "bridge script: an invoke key, posts through window.chrome.webview"}) {
    // One comparison checks two things: a call that was never recorded has the index
    // record.size(), which is not below navigate, so it fails just like a call that came too late.
    EXPECT_LT(run.find(before), navigate) << before << "\n" << run.record_text();
  }
  EXPECT_FALSE(run.has("navigated before the bridge script")) << run.record_text();
  // The document with its policy, then the files it names.
  const std::size_t document = run.find("page: served /index.html 200 text/html");
  // Guards the indexing of run.record in the next check, which would read past the end if the
  // document had not been served.
  ASSERT_LT(document, run.record.size()) << run.record_text();
  EXPECT_NE(run.record[document].find("security policy default-src 'self'"), std::string::npos)
      << run.record[document];
  // The search begins at the document's line, so an asset counts only if it was served after the
  // document that names it.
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
  // The page's text reaches the program as it was sent: nesting like this is
  // refused before it is read.
  const std::string nested =
      "send {\"id\":12,\"key\":\"$KEY\",\"command\":\"api_request\",\"args\":{\"method\":"
      "\"GET\",\"path\":\"/devices\",\"body\":" +
      std::string(60'000, '[') + std::string(60'000, ']') + "}}\n";
  // The calls made with "call" are answered under the ids 1, 2 and 3 in script order:
  // system_language, warm_up and the last quit_app. The "send" lines bring their own ids from 10
  // up, so the two kinds of reply cannot be confused.
  const ProgramRun run = run_program(
      StandInRuntime::beside_program,
      "call system_language\n"
      // Answered from a worker thread.
      "call warm_up\n"
      "send {\"id\":10,\"key\":\"00000000000000000000000000000000\",\"command\":\"system_language\"}\n"
      "send {\"id\":11,\"key\":\"$KEY\",\"command\":\"no_such_command\",\"args\":{}}\n" +
          nested +
          "send {\"key\":\"$KEY\",\"command\":\"quit_app\",\"args\":{}}\n"
          "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  // The text stops after the opening quote: the reply must be a string, but which language it
  // names depends on the machine.
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":1,\"ok\":true,\"value\":\"")) << run.record_text();
  // The checks look anywhere in the record and not in script order, since a reply from a worker
  // thread may come after replies to later messages.
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":2,\"ok\":true,\"value\":null}")) << run.record_text();
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":10,\"ok\":false,\"error\":")) << run.record_text();
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":11,\"ok\":false,\"error\":")) << run.record_text();
  // The body is 60,000 arrays deep but its brackets balance, so its depth is what gets it refused,
  // not broken syntax. The error is itself JSON carried inside a string, hence the escaped quotes
  // around code and kind.
  EXPECT_TRUE(
      run.has("PostWebMessageAsJson {\"id\":12,\"ok\":false,\"error\":\"{\\\"code\\\":null,"
              "\\\"kind\\\":\\\"invalid_request\\\""))
      << run.record_text();
  // A message without an id has no reply to find it, and is not run.
  EXPECT_TRUE(run.has("PostWebMessageAsJson {\"id\":3,\"ok\":true,\"value\":null}")) << run.record_text();
  EXPECT_FALSE(run.has("wrong thread")) << run.record_text();
}

// Here no loader library lies beside the program. It has to find the runtime's folder through the
// registry value that install_runtime writes, and to supply the options object that a loader would
// otherwise provide.
TEST(WindowsProgram, ThroughTheInstalledRuntimeItHandsOverOptionsOfItsOwn) {
  const ProgramRun run = run_program(StandInRuntime::installed, "call quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output << run.record_text();
  // The folder is matched only up to the users directory, because the rest depends on the account
  // running the test.
  EXPECT_TRUE(
      run.has("runtime: CreateWebViewEnvironmentWithOptionsInternal, check running instance 1, runtime "
              "type 0, user data folder C:\\users\\"))
      << run.record_text();
  // All the options are matched as one text, so a change to the value of any one of them, or to
  // their order, fails here.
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
  // The process id has to be fetched while the web view is still open, since a closed one can no
  // longer be asked for it. In this chain a line that was never recorded has the index
  // record.size(), so each comparison also requires its left side to be present.
  EXPECT_LT(run.find("call ICoreWebView2.get_BrowserProcessId"), closed) << run.record_text();
  EXPECT_LT(closed, browser_ended) << run.record_text();
  EXPECT_LT(browser_ended, run.find("host process ended")) << run.record_text();
}

// The quit must give up waiting well before run_program's limit of 60 seconds. Exit code 0 shows
// that the program left by itself, as a killed one would report 99. Whether the browser process
// ever ends is not checked.
TEST(WindowsProgram, ABrowserProcessThatDoesNotEndHoldsTheQuitBackOnlyForAWhile) {
  const ProgramRun run = run_program(StandInRuntime::beside_program, "browser lingers\ncall quit_app\n");
  ASSERT_TRUE(run.ended) << run.output << run.record_text();
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_LT(run.find("call ICoreWebView2Controller.Close"), run.find("host process ended"))
      << run.record_text();
}

// The process's message box "Tovik" if it shows; null if none does.
HWND shown_message_box(DWORD process_id) {
  // EnumWindows takes a plain function, which cannot capture anything, so the process id goes in
  // and the window comes out through this one struct, passed as the LPARAM.
  struct Search {
    DWORD process_id;
    HWND found = nullptr;
  } search{process_id};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);  // NOLINT(performance-no-int-to-ptr)
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // Longer names are cut to 15 characters, which is enough: a cut name is still longer than
        // either text compared below and cannot equal it.
        wchar_t class_name[16] = {}, title[16] = {};
        GetClassNameW(window, class_name, 16);
        GetWindowTextW(window, title, 16);
        // #32770 is the system's window class for dialogs, message boxes included. The owner test
        // keeps out a box of the same title from another process.
        if (owner != s.process_id || std::wstring(class_name) != L"#32770" ||
            std::wstring(title) != L"Tovik" || !IsWindowVisible(window)) {
          // TRUE goes on to the next window, FALSE below stops at the first match.
          return TRUE;
        }
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The texts of a window's parts, a line each.
std::wstring texts_of(HWND window) {
  std::wstring texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        // Texts over 511 characters are cut. The zeroed buffer makes a part without text add an
        // empty line.
        wchar_t text[512] = {};
        GetWindowTextW(child, text, 512);
        *reinterpret_cast<std::wstring*>(data) +=
            std::wstring(text) + L"\n";  // NOLINT(performance-no-int-to-ptr)
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

TEST(WindowsProduct, ShowsItsStartUpMessageInABoxWhateverTheEnvironmentSays) {
  std::wstring texts;
  bool box_shown = false;
  // run_program calls this on every turn of its polling loop, so it returns at once until the box
  // exists. The flag then keeps it from reading the box and pressing OK a second time.
  const auto user_reads_the_box = [&](HANDLE process, const std::vector<std::string>&) {
    if (box_shown) return;
    HWND box = shown_message_box(GetProcessId(process));
    if (box == nullptr) return;
    box_shown = true;
    texts = texts_of(box);
    // The texts are read before this, because the box goes away on OK. Left open, it would hold
    // the program until the time limit and run.ended would be false.
    PostMessageW(box, WM_COMMAND, IDOK, 0);  // and presses OK
  };
  const ProgramRun run =
      run_program(StandInRuntime::none, "", {.program = Program::product, .meanwhile = user_reads_the_box});
  ASSERT_TRUE(run.ended) << run.output;
  EXPECT_TRUE(box_shown) << "no message box; the program wrote: " << run.output;
  EXPECT_NE(texts.find(L"Microsoft Edge WebView2 Runtime"), std::wstring::npos);
  // run_program sets TOVIK_MESSAGE_BOX for the product as well, so finding no such line shows that
  // the variable had no effect.
  EXPECT_EQ(run.output.find("message box:"), std::string::npos) << run.output;
  EXPECT_NE(run.exit_code, 0u);
}

// Every name of the form TOVIK_… that stands as a text of its own in the
// program file (not inside a longer name such as the page's
// __TOVIK_BRIDGE__), in single-byte or UTF-16 text: any variable the program
// could look up has its name there.
std::set<std::string> variable_names(const std::string& bytes) {
  const auto name_char = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
  // Lower-case letters count only in front of a name: they show that it is the tail of a longer
  // word, but after the prefix they end the name.
  const auto in_word = [&](char c) { return name_char(c) || (c >= 'a' && c <= 'z'); };
  std::set<std::string> names;
  for (std::size_t width : {1u, 2u}) {
    std::string prefix;
    // For width 2 a zero byte follows each letter, as in little-endian UTF-16: T, 0, O, 0 and so
    // on. For width 1 nothing is added.
    for (char c : std::string("TOVIK_")) prefix += std::string(1, c) + std::string(width - 1, '\0');
    for (std::size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
      // Looks one character back, which is width bytes. In __TOVIK_BRIDGE__ that is an underscore,
      // so the match is skipped; a match at the very start of the file has nothing before it.
      if (at >= width && in_word(bytes[at - width])) continue;
      std::string name;
      for (std::size_t i = at; i + width <= bytes.size() && name_char(bytes[i]); i += width) {
        // A high byte other than zero means a character outside ASCII, which ends the name. The
        // loop's bound on i + width keeps bytes[i + 1] inside the string.
        if (width == 2 && bytes[i + 1] != '\0') break;
        name += bytes[i];
      }
      names.insert(name);
    }
  }
  return names;
}

TEST(WindowsProduct, NamesNoVariableOfTheTests) {
  std::ifstream file(program_file(Program::product), std::ios::binary);
  ASSERT_TRUE(file) << "no product program";
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // An empty or cut-off file would name no variable and pass, so a plausible size is required
  // first.
  ASSERT_GT(bytes.size(), 100000u);
  std::string found;
  // Joined into one text, so that a failure prints all the names found.
  for (const std::string& name : variable_names(bytes)) found += name + " ";
  EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace tovik::testing

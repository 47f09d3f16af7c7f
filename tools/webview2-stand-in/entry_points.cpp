// The stand-in's exports: the loader's (as WebView2Loader.dll beside the
// program) and the installed runtime's own (as EmbeddedBrowserWebView.dll
// in a runtime folder the registry names). The runtime's own entry point
// refuses to work without an options object, since its documentation does
// not say that none is allowed.
#include <type_traits>

#include "stand_in.h"

namespace tovik::stand_in {
namespace {

// Set by all three entry points just before their first record() call, and read by DllMain. A
// process that loads the library without calling into it leaves this false and so gets no closing
// line. The record() call that follows also builds the path that record_at_exit reuses.
bool started = false;

// Reads four options from the host's object and writes them as one line. The pointer must not be
// null: create_through_loader tests it first, and create_through_runtime passes one that a
// successful QueryInterface gave.
void record_options(ICoreWebView2EnvironmentOptions* options) {
  // The quotes make an empty text visible in the record, as "".
  auto text = [](auto get) { return "\"" + com_string(get) + "\""; };
  BOOL single_sign_on = FALSE;
  // The result is kept apart from the value, so a getter that fails is recorded as "unreadable"
  // and not as the 0 the variable starts with. TRUE is written as 1.
  const HRESULT read = options->get_AllowSingleSignOnUsingOSPrimaryAccount(&single_sign_on);
  record("options: AdditionalBrowserArguments " +
         text([options](LPWSTR* out) { return options->get_AdditionalBrowserArguments(out); }) +
         ", Language " + text([options](LPWSTR* out) { return options->get_Language(out); }) +
         ", TargetCompatibleBrowserVersion " +
         text([options](LPWSTR* out) { return options->get_TargetCompatibleBrowserVersion(out); }) +
         ", AllowSingleSignOnUsingOSPrimaryAccount " +
         (FAILED(read) ? "unreadable" : std::to_string(single_sign_on)));
}

// Starts making an environment; it arrives in the handler later, on this
// thread, through its message loop.
HRESULT make_environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Errors found before the work is queued are returned, and the handler is then not called. A
  // failure from the script comes the other way: the host gets S_OK here and the error later, in
  // the handler.
  if (handler == nullptr) return E_POINTER;
  // This has to come before later(), which delivers to the thread that is taken here.
  if (const HRESULT ready = start_ui_thread(); FAILED(ready)) {
    record("refused: not on a single-threaded apartment, " + hex(ready));
    return ready;
  }
  // std::function takes only copyable callables, and a shared_ptr can be copied whether or not
  // ComRef can.
  auto completed = std::make_shared<ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>>(
      ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::borrow(handler));
  later([completed] {
    // Each creation uses up one entry, in the script's order. With two "fail environment
    // 0x80004005" lines the first two requests complete with 0x80004005 and the third gets an
    // environment.
    std::deque<HRESULT>& failures = script().environment_failures;
    if (!failures.empty()) {
      const HRESULT error = failures.front();
      failures.pop_front();
      record("environment fails with " + hex(error));
      (*completed)->Invoke(error, nullptr);
      return;
    }
    // Its BrowserProcess member starts the child process during construction, so the line about
    // the browser process comes before "environment made" in the record.
    auto environment = make_com<StandInEnvironment, StandInEnvironment>();
    record("environment made");
    (*completed)->Invoke(S_OK, environment.get());
  });
  return S_OK;
}

// Null options are accepted and noted at the end of the line. Others get a line of their own,
// written before make_environment can refuse the call.
HRESULT create_through_loader(PCWSTR browser_executable_folder, PCWSTR user_data_folder,
                              ICoreWebView2EnvironmentOptions* environment_options,
                              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  started = true;
  record("loader: CreateCoreWebView2EnvironmentWithOptions, browser folder " +
         narrow(browser_executable_folder) + ", user data folder " + narrow(user_data_folder) +
         (environment_options == nullptr ? ", no options" : ""));
  if (environment_options != nullptr) record_options(environment_options);
  return make_environment(handler);
}

// The call is recorded before the pointer is checked, so one with a null pointer leaves its line
// too. The text comes from the COM task allocator and is the caller's to free.
HRESULT browser_version(LPWSTR* version_info) {
  started = true;
  record("loader: GetAvailableCoreWebView2BrowserVersionString");
  if (version_info == nullptr) return E_POINTER;
  *version_info = task_string("stand-in");
  return S_OK;
}

HRESULT create_through_runtime(bool check_running_instance, int runtime_type, PCWSTR user_data_folder,
                               IUnknown* environment_options,
                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  started = true;
  record("runtime: CreateWebViewEnvironmentWithOptionsInternal, check running instance " +
         std::to_string(check_running_instance) + ", runtime type " + std::to_string(runtime_type) +
         ", user data folder " + narrow(user_data_folder));
  if (environment_options == nullptr) {
    record("refused: no options");
    return E_INVALIDARG;
  }
  ComRef<ICoreWebView2EnvironmentOptions> options;
  // The parameter is a bare IUnknown, so the interface is asked for and not assumed by a cast. An
  // object of another kind is refused before any option is read.
  if (FAILED(environment_options->QueryInterface(ICoreWebView2EnvironmentOptions::id,
                                                 reinterpret_cast<void**>(options.out())))) {
    record("refused: the options are not ICoreWebView2EnvironmentOptions");
    return E_NOINTERFACE;
  }
  record_options(options.get());
  return make_environment(handler);
}

}  // namespace
}  // namespace tovik::stand_in

using namespace tovik::stand_in;

extern "C" {

// extern "C" keeps C++ name mangling out of the exported names, by which a host looks the
// functions up. The exports only forward, so the work itself can stay in the unnamed namespace.
__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_executable_folder, PCWSTR user_data_folder,
    ICoreWebView2EnvironmentOptions* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return create_through_loader(browser_executable_folder, user_data_folder, environment_options, handler);
}

// The browser folder, the first parameter, is neither used nor recorded.
__declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version_info) {
  return browser_version(version_info);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return create_through_runtime(check_running_instance, runtime_type, user_data_folder, environment_options,
                                handler);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // The host's process is ending (not the library being let go): the last
  // line of the record tells when, after everything the host did first.
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr && started) {
    // record() would build a std::string, and the heap cannot be relied on while the process ends,
    // as other threads may have been stopped while holding its lock. The text carries its own
    // newline because record_at_exit adds none.
    record_at_exit("host process ended\n");
  }
  return TRUE;
}

}  // extern "C"

// The host calls these through its own declarations of their types.
static_assert(
    std::is_same_v<decltype(&CreateCoreWebView2EnvironmentWithOptions), CreateEnvironmentWithOptions>);
// If a parameter or return type here differs from the host's declaration, the build stops, where a
// call through the wrong type would otherwise go astray at run time.
static_assert(std::is_same_v<decltype(&GetAvailableCoreWebView2BrowserVersionString),
                             GetAvailableBrowserVersionString>);
static_assert(std::is_same_v<decltype(&CreateWebViewEnvironmentWithOptionsInternal),
                             CreateEnvironmentWithOptionsInternal>);

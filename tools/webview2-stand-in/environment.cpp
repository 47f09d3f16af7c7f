// The environment, which makes controllers and web resource responses, and
// its browser process.
#include "event_args.h"
#include "stand_in.h"

namespace tovik::stand_in {
namespace {

// The whole content of a stream, from where it stands.
std::string read_all(IStream* stream) {
  std::string bytes;
  if (stream == nullptr) return bytes;
  // A Read that fails ends the loop as the end of the stream does, and the bytes read so far are
  // returned. If each read fills the buffer where it can, 10000 bytes come as 4096, 4096 and 1808,
  // and a fourth read gets 0.
  char buffer[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) bytes.append(buffer, got);
  return bytes;
}

}  // namespace

// A failure to start is recorded but not passed on: process_ stays null, id_ stays 0, and the
// environment is made all the same.
BrowserProcess::BrowserProcess() {
  // The process id keeps the event names of different hosts apart, the count those of environments
  // within one host. The second environment of process 1234 gets the name ending in "-1234-2".
  static int count = 0;
  const std::wstring host = std::to_wstring(GetCurrentProcessId());
  const std::wstring event_name =
      L"Local\\TovikWebView2StandInBrowser-" + host + L"-" + std::to_wstring(++count);
  // Manual reset and not signalled at first: once set it stays set, so a wait that begins after
  // end() still succeeds, and setting it again changes nothing.
  end_event_ = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
  // CreateProcessW may write into its command line, so this is a string of our own and not a
  // constant. The quotes keep a folder with spaces in one argument.
  std::wstring command =
      L"\"" + own_folder() + L"webview2_stand_in_browser.exe\" " + host + L" " + event_name;
  if (script().browser_lingers) command += L" lingers";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // It inherits nothing: the host's standard streams stay the host's.
  if (end_event_ == nullptr || !CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                               nullptr, &startup, &started)) {
    record("browser process: cannot start it, error " + std::to_string(GetLastError()));
    return;
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  id_ = started.dwProcessId;
  record("browser process started");
}

BrowserProcess::~BrowserProcess() {
  // Closing the handles would neither signal the event nor end the process, so the signal goes
  // first.
  end();
  if (process_ != nullptr) CloseHandle(process_);
  if (end_event_ != nullptr) CloseHandle(end_event_);
}

// Only signals and does not wait for the process to end. It may be called repeatedly, as happens
// when the last controller closes and the environment is destroyed afterwards.
void BrowserProcess::end() {
  if (end_event_ != nullptr) SetEvent(end_event_);
}

HRESULT StandInEnvironment::CreateCoreWebView2Controller(
    HWND parent_window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (!called("ICoreWebView2Environment.CreateCoreWebView2Controller")) return RPC_E_WRONG_THREAD;
  if (handler == nullptr) return E_POINTER;
  if (IsWindow(parent_window) == FALSE) return E_INVALIDARG;
  auto completed = std::make_shared<ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>>(
      ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::borrow(handler));
  // Carries the environment into the later work, which raises its count and hands it to the new
  // controller.
  auto self = std::make_shared<ComRef<StandInEnvironment>>(ComRef<StandInEnvironment>::borrow(this));
  later([completed, self, parent_window] {
    std::deque<HRESULT>& failures = script().controller_failures;
    if (!failures.empty()) {
      const HRESULT error = failures.front();
      failures.pop_front();
      record("controller fails with " + hex(error));
      (*completed)->Invoke(error, nullptr);
      return;
    }
    // Only a controller that is really made is counted. A creation that fails has no Close to
    // follow, and counting it would keep the total from reaching zero.
    ++(*self)->open_controllers_;
    auto controller = make_com<StandInController, StandInController>(*self->get(), parent_window);
    record("controller made");
    (*completed)->Invoke(S_OK, controller.get());
  });
  return S_OK;
}

HRESULT StandInEnvironment::CreateWebResourceResponse(IStream* content, int status_code,
                                                      LPCWSTR reason_phrase, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) {
  if (!called("ICoreWebView2Environment.CreateWebResourceResponse " + std::to_string(status_code) + " " +
              narrow(reason_phrase))) {
    return RPC_E_WRONG_THREAD;
  }
  // The stream is read to its end during this call, so the response holds the bytes and not the
  // stream. The reason phrase goes into the record only.
  if (response == nullptr) return E_POINTER;
  *response =
      new WebResourceResponse(status_code, headers == nullptr ? "" : narrow(headers), read_all(content));
  return S_OK;
}

HRESULT StandInEnvironment::get_BrowserVersionString(LPWSTR* version_info) {
  if (!called("ICoreWebView2Environment.get_BrowserVersionString")) return RPC_E_WRONG_THREAD;
  if (version_info == nullptr) return E_POINTER;
  *version_info = task_string("stand-in");
  return S_OK;
}

HRESULT StandInEnvironment::add_NewBrowserVersionAvailable(
    ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) {
  return not_offered("ICoreWebView2Environment.add_NewBrowserVersionAvailable");
}

HRESULT StandInEnvironment::remove_NewBrowserVersionAvailable(EventRegistrationToken) {
  return not_offered("ICoreWebView2Environment.remove_NewBrowserVersionAvailable");
}

// Must be called once for each counted controller. With two open, the first close leaves 1 and
// does nothing, and the second reaches 0 and signals the browser process.
void StandInEnvironment::controller_closed() {
  if (--open_controllers_ == 0) browser_.end();
}

// Leaves the count alone, so controllers closed afterwards still bring it to zero, and the second
// end() has no further effect.
void StandInEnvironment::browser_process_failed() {
  record("browser process fails");
  browser_.end();
}

}  // namespace tovik::stand_in

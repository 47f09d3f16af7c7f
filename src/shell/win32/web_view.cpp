#include "shell/win32/web_view.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <filesystem>

#include "lib/shell/new_window_link.h"
#include "lib/shell/page_restarts.h"
#include "lib/shell/post_to_main.h"
#include "lib/shell/storage_folder.h"
#include "shell/win32/bridge.h"
#include "shell/win32/com.h"

namespace tovik {
namespace {

using namespace webview2;

bool on_app_origin(std::string_view uri) {
  std::string_view origin = app_origin;
  return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

// The path part of an address on the app's origin: no query, no fragment.
std::string_view page_path(std::string_view uri) {
  std::string_view path = uri.substr(std::string_view(app_origin).size());
  path = path.substr(0, path.find_first_of("?#"));
  return path.empty() ? "/" : path;
}

std::string describe(const char* what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string(what) + " (error " + code + ")";
}

// %LOCALAPPDATA%\<identifier>\WebView2: the page's storage, kept from run to
// run.
std::wstring user_data_folder(const std::string& identifier) {
  PWSTR local = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
    folder = std::wstring(local) + L"\\" + to_wide(identifier).value_or(L"Tovik") + L"\\WebView2";
  }
  CoTaskMemFree(local);
  return folder;
}

// How long the end of the program waits for the browser process.
constexpr DWORD browser_exit_bound_ms = 5000;

// Waits until the process has ended, or the bound has passed. Messages that
// other threads and processes send to this thread's windows are handled
// meanwhile (the browser process may send some as it ends); posted ones
// wait.
void wait_for_exit(HANDLE process, DWORD bound_ms) {
  const ULONGLONG deadline = GetTickCount64() + bound_ms;
  for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
    const DWORD woken =
        MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(deadline - now), QS_SENDMESSAGE);
    if (woken != WAIT_OBJECT_0 + 1) return;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Whether the page's storage can be kept in the folder; a folder that could
// not be named is WebView2's to choose, and not checked.
bool storage_writable(const std::wstring& folder) {
  return folder.empty() || check_storage_folder(std::filesystem::path(folder));
}

class Win32WebView final : public PopupWebView {
 public:
  Win32WebView(const WebView2Runtime& runtime, WebViewHost& host, HWND window,
               std::function<void(const std::string&)> on_failure)
      : runtime_(runtime),
        host_(host),
        window_(window),
        on_failure_(std::move(on_failure)),
        user_data_folder_(user_data_folder(host.context.identifier)),
        storage_writable_(storage_writable(user_data_folder_)) {}

  // The environment, then the controller, then the page: at start, and
  // again when the browser process has gone.
  void create() {
    auto created = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Environment* environment) {
          return on_environment(result, environment);
        });
    const HRESULT result = create_webview2_environment(runtime_, user_data_folder_, created.get());
    if (FAILED(result)) on_failure_(describe("cannot start the WebView2 runtime", result));
  }

  void fit(const RECT& client) override {
    bounds_ = client;
    if (controller_) controller_->put_Bounds(client);
  }
  void moved() override {
    if (controller_) controller_->NotifyParentWindowPositionChanged();
  }
  // The popup takes the focus each time it is shown: a page that stayed
  // down gets one more try then.
  void take_focus() override {
    if (restarts_.on_opening(PageRestarts::Clock::now())) restart();
    if (controller_) controller_->MoveFocus(move_focus_programmatic);
  }

  void close() override {
    UINT32 id = 0;
    HANDLE browser = nullptr;
    if (view_ && SUCCEEDED(view_->get_BrowserProcessId(&id)) && id != 0) {
      browser = OpenProcess(SYNCHRONIZE, FALSE, id);
    }
    let_go();
    if (browser != nullptr) {
      wait_for_exit(browser, browser_exit_bound_ms);
      CloseHandle(browser);
    }
  }

 private:
  HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment) {
    if (FAILED(result) || environment == nullptr) {
      on_failure_(describe("the WebView2 runtime could not make its environment", result));
      return S_OK;
    }
    environment_ = ComRef<ICoreWebView2Environment>::borrow(environment);
    auto created = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this](HRESULT outcome, ICoreWebView2Controller* controller) {
          return on_controller(outcome, controller);
        });
    result = environment_->CreateCoreWebView2Controller(window_, created.get());
    if (FAILED(result)) controller_failed(result);
    return S_OK;
  }

  // WebView2's advice: make the controller once more, from a new
  // environment, unless the runtime's state forbids it.
  void controller_failed(HRESULT result) {
    if (!retried_ && result != HRESULT_FROM_WIN32(ERROR_INVALID_STATE)) {
      retried_ = true;
      environment_.reset();
      create();
      return;
    }
    on_failure_(describe("the WebView2 runtime could not make the web view", result));
  }

  HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || controller == nullptr) {
      controller_failed(FAILED(result) ? result : E_POINTER);
      return S_OK;
    }
    retried_ = false;
    controller_ = ComRef<ICoreWebView2Controller>::borrow(controller);
    result = controller_->get_CoreWebView2(view_.out());
    if (FAILED(result) || !view_) {
      on_failure_(describe("the web view has no page view", result));
      return S_OK;
    }
    controller_->put_Bounds(bounds_);
    controller_->put_IsVisible(TRUE);
    turn_off_unused_settings();
    listen();
    // The bridge must be in place before the page's first script runs.
    auto added = make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [this, view = view_.get()](HRESULT outcome, LPCWSTR) {
          // A web view that has since been replaced loads nothing.
          if (view != view_.get()) return S_OK;
          if (FAILED(outcome)) {
            on_failure_(describe("cannot add the bridge to the page", outcome));
          } else {
            navigate();
          }
          return S_OK;
        });
    const std::wstring script =
        to_wide(webview2_bridge_script(host_.context.invoke_key, storage_writable_)).value_or(L"");
    result = view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
    if (FAILED(result)) on_failure_(describe("cannot add the bridge to the page", result));
    return S_OK;
  }

  // A renderer that has gone or hangs gets the page loaded again; a
  // browser process that has gone takes every object of the web view with
  // it, so a new one is made, once the runtime's handler has returned.
  // Either way the page starts again, as often as PageRestarts allows.
  // Other processes come back by themselves.
  void on_process_failed(ICoreWebView2* sender, ProcessFailedKind kind) {
    if (sender != view_.get()) return;
    if (kind == process_failed_render_process_exited || kind == process_failed_render_process_unresponsive) {
      if (restarts_.after_death(PageRestarts::Clock::now())) restart();
    } else if (kind == process_failed_browser_process_exited && !recreating_) {
      recreating_ = true;
      post_to_main([this] {
        recreating_ = false;
        let_go();
        if (restarts_.after_death(PageRestarts::Clock::now())) restart();
      });
    }
  }

  // The page again: in the same web view while it has one, else in a new.
  void restart() {
    if (view_) {
      view_->Reload();
    } else {
      create();
    }
  }

  // Closes the controller, which lets every handler go, and drops the
  // runtime's objects.
  void let_go() {
    if (controller_) controller_->Close();
    view_.reset();
    controller_.reset();
    environment_.reset();
  }

  // The web view's status bar and developer tools are not the page's;
  // zooming with the keyboard is off as configured. The context menu stays:
  // it is how many users paste their token.
  void turn_off_unused_settings() {
    ComRef<ICoreWebView2Settings> settings;
    if (FAILED(view_->get_Settings(settings.out())) || !settings) return;
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
  }

  void listen() {
    const std::wstring filter = to_wide(std::string(app_origin) + "/*").value_or(L"");
    view_->AddWebResourceRequestedFilter(filter.c_str(), web_resource_context_all);
    auto serve = make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
          return serve_page_file(args);
        });
    view_->add_WebResourceRequested(serve.get(), &token_);

    auto navigation = make_callback<ICoreWebView2NavigationStartingEventHandler>(
        [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          const std::string uri = com_string([args](LPWSTR* out) { return args->get_Uri(out); });
          if (!on_app_origin(uri)) args->put_Cancel(TRUE);
          return S_OK;
        });
    view_->add_NavigationStarting(navigation.get(), &token_);

    // The web view never opens a window of its own.
    auto new_window = make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
          const std::string uri = com_string([args](LPWSTR* out) { return args->get_Uri(out); });
          args->put_Handled(TRUE);
          open_new_window_link(*host_.context.permissions, host_.context.window.label, uri);
          return S_OK;
        });
    view_->add_NewWindowRequested(new_window.get(), &token_);

    auto message = make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
          const std::string source = com_string([args](LPWSTR* out) { return args->get_Source(out); });
          const std::string json =
              com_string([args](LPWSTR* out) { return args->get_WebMessageAsJson(out); });
          receive_web_message(host_, source, json, [this](const std::string& reply) { post_reply(reply); });
          return S_OK;
        });
    view_->add_WebMessageReceived(message.get(), &token_);

    auto failed = make_callback<ICoreWebView2ProcessFailedEventHandler>(
        [this](ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) {
          ProcessFailedKind kind = -1;
          if (args != nullptr && SUCCEEDED(args->get_ProcessFailedKind(&kind)))
            on_process_failed(sender, kind);
          return S_OK;
        });
    view_->add_ProcessFailed(failed.get(), &token_);
  }

  void post_reply(const std::string& reply) {
    if (!view_) return;
    const std::wstring wide = to_wide(reply).value_or(L"");
    view_->PostWebMessageAsJson(wide.c_str());
  }

  HRESULT serve_page_file(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComRef<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.out())) || !request) return S_OK;
    const std::string uri = com_string([&request](LPWSTR* out) { return request->get_Uri(out); });
    // The filter names the origin; a request that is not on it goes on
    // unanswered and fails, since nothing else serves that name.
    if (!on_app_origin(uri)) return S_OK;
    std::optional<PageFile> file = host_.context.page_files(page_path(uri));
    if (!file) return S_OK;
    ComRef<IStream> body;
    *body.out() = SHCreateMemStream(reinterpret_cast<const BYTE*>(file->bytes.data()),
                                    static_cast<UINT>(file->bytes.size()));
    if (!body) return S_OK;
    const std::wstring headers =
        to_wide("Content-Type: " + file->content_type + "\r\nContent-Security-Policy: " + host_.context.csp)
            .value_or(L"");
    ComRef<ICoreWebView2WebResourceResponse> response;
    if (SUCCEEDED(environment_->CreateWebResourceResponse(body.get(), 200, L"OK", headers.c_str(),
                                                          response.out()))) {
      args->put_Response(response.get());
    }
    return S_OK;
  }

  void navigate() {
    const std::wstring address =
        to_wide(std::string(app_origin) + "/" + host_.context.window.address).value_or(L"");
    const HRESULT result = view_->Navigate(address.c_str());
    if (FAILED(result)) on_failure_(describe("cannot load the page", result));
  }

  WebView2Runtime runtime_;
  WebViewHost& host_;
  HWND window_;
  std::function<void(const std::string&)> on_failure_;
  std::wstring user_data_folder_;
  bool storage_writable_;
  RECT bounds_{};
  bool retried_ = false;
  bool recreating_ = false;
  PageRestarts restarts_;
  ComRef<ICoreWebView2Environment> environment_;
  ComRef<ICoreWebView2Controller> controller_;
  ComRef<ICoreWebView2> view_;
  // The handlers stay registered until the controller is closed.
  EventRegistrationToken token_{};
};

}  // namespace

std::unique_ptr<PopupWebView> start_web_view(const WebView2Runtime& runtime, WebViewHost& host, HWND window,
                                             std::function<void(const std::string&)> on_failure) {
  auto view = std::make_unique<Win32WebView>(runtime, host, window, std::move(on_failure));
  view->create();
  return view;
}

}  // namespace tovik

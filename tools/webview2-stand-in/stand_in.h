// A stand-in WebView2 runtime for the Windows program's tests under Wine,
// where no real runtime can be had. It offers the loader's entry points and
// the installed runtime's own, and hands out environment, controller and
// web view objects that record every call the host makes and play a page:
// the page's files are asked for through the host's resource handler, then
// the steps of a script (script.txt beside the record) run one by one: web
// messages to the bridge, navigations, new-window requests, process
// failures. Each environment has a browser process of its own, which ends a
// moment after its last controller is closed. Every object is for the UI
// thread only, as the real runtime's are: a call from another thread is
// recorded and refused.
//
// The objects speak through the host's own declarations
// (src/shell/win32/webview2.h), whose ids and method places webview2_test
// checks against the published layout.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record.h"
#include "shell/win32/com.h"
#include "shell/win32/webview2.h"

namespace tovik::stand_in {

using namespace tovik::webview2;

// --- The UI thread

// Takes the calling thread as the UI thread, where the runtime's objects
// live; it must be a single-threaded apartment, as the real runtime asks.
HRESULT start_ui_thread();
// Runs `work` later on the UI thread, through its message loop, as the real
// runtime delivers its completions and events.
void later(std::function<void()> work);
// Records a call of the host; false when it came from another thread than
// the UI thread, and the caller refuses it.
[[nodiscard]] bool called(std::string_view call);
// The same, and refused as well once the object is closed: after the
// controller's Close most methods fail.
HRESULT enter(std::string_view call, bool closed);
// A method the stand-in does not offer: recorded and refused.
HRESULT not_offered(std::string_view call);

// --- Text

std::string narrow(LPCWSTR text);
std::wstring widen(std::string_view text);
// A copy from the COM task allocator, which the caller frees.
LPWSTR task_string(std::string_view text);
// HRESULT as the record writes it: 0x80004005.
std::string hex(HRESULT result);

// --- The script

struct Script {
  // Each creation of an environment or a controller takes the first of its
  // list, if any, as the error it completes with.
  std::deque<HRESULT> environment_failures;
  std::deque<HRESULT> controller_failures;
  // The browser process does not end when told to.
  bool browser_lingers = false;
  // The page's steps, in order.
  std::deque<std::string> steps;
};

Script& script();

// --- The runtime's objects

// Registered event handlers of one kind, each under its token.
template <class Handler>
class Handlers {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) return E_POINTER;
    token->value = ++last_;
    list_.emplace_back(token->value, ComRef<Handler>::borrow(handler));
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    std::erase_if(list_, [&token](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }
  void clear() { list_.clear(); }
  bool empty() const { return list_.empty(); }
  // A handler may remove handlers, or close the controller, while it runs.
  template <class... Args>
  void raise(Args... args) {
    for (std::size_t i = 0; i < list_.size(); ++i) {
      ComRef<Handler> handler = ComRef<Handler>::borrow(list_[i].second.get());
      handler->Invoke(args...);
    }
  }

 private:
  std::int64_t last_ = 0;
  std::vector<std::pair<std::int64_t, ComRef<Handler>>> list_;
};

// A child process standing in for the browser process: it ends a moment
// after it is told to, as a real one does once its last web view is closed
// (it has the page's storage to write), or when the host's process ends.
class BrowserProcess {
 public:
  BrowserProcess();
  ~BrowserProcess();
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;

  DWORD id() const { return id_; }
  void end();

 private:
  HANDLE process_ = nullptr;
  HANDLE end_event_ = nullptr;
  DWORD id_ = 0;
};

class StandInEnvironment final : public ComObject<ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent_window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status_code,
                                                      LPCWSTR reason_phrase, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version_info) override;
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override;

  DWORD browser_process_id() const { return browser_.id(); }
  // A controller of this environment was closed; the last one's close ends
  // the browser process.
  void controller_closed();
  // The browser process fails: it ends, and every object of the
  // environment with it.
  void browser_process_failed();

 private:
  BrowserProcess browser_;
  int open_controllers_ = 0;
};

class StandInWebView;

class StandInController final : public ComObject<ICoreWebView2Controller2, ICoreWebView2Controller> {
 public:
  StandInController(StandInEnvironment& environment, HWND parent);

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* is_visible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL is_visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                  EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                   EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*,
                                         EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*,
                                          EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*,
                                                      EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent_window) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) override;

 private:
  ~StandInController() override;

  ComRef<StandInEnvironment> environment_;
  HWND parent_;
  // What the page shows: a plain text window in the host's window.
  HWND view_window_ = nullptr;
  ComRef<StandInWebView> view_;
  RECT bounds_{};
  bool closed_ = false;
};

class StandInSettings final : public ComObject<ICoreWebView2Settings> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) override;
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) override;
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) override;
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) override;
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) override;
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL*) override;
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL*) override;
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL*) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) override;
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) override;
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL*) override;
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) override;

 private:
  HRESULT put(std::string_view name, BOOL value);
};

class StandInWebView final : public ComObject<ICoreWebView2> {
 public:
  StandInWebView(StandInEnvironment& environment, HWND view_window);

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
                                               EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler*,
                                              EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
                                               EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                    EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                        EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                         EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
                                                    EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                    EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR java_script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(CapturePreviewImageFormat, IStream*,
                                           ICoreWebView2CapturePreviewCompletedHandler*) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR web_message_as_json) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override;
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override;
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE
  GetDevToolsProtocolEventReceiver(LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                     EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override;
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override;
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*) override;
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken) override;
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override;
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          WebResourceContext resource_context) override;

  // What the page does, from the script.
  void post_to_host(const std::string& json);
  bool navigation_allowed(const std::string& uri);
  void request_new_window(const std::string& uri);
  // The file's body when the host served it.
  std::optional<std::string> fetch(const std::string& uri);
  void fail_process(ProcessFailedKind kind);

  // The page's invoke key, as the bridge script carries it.
  const std::string& invoke_key() const { return invoke_key_; }
  // The controller's Close: every handler is let go.
  void close();

 private:
  void load(const std::string& uri);
  void show(const std::string& text);

  ComRef<StandInEnvironment> environment_;
  HWND view_window_;
  ComRef<StandInSettings> settings_;
  Handlers<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> web_message_received_;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> web_resource_requested_;
  Handlers<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  std::vector<std::string> filters_;
  std::string invoke_key_;
  bool has_bridge_script_ = false;
  std::string source_;
  int files_served_ = 0;
  bool closed_ = false;
};

// --- The page

// Runs the script's steps, each once the one before has finished: a web
// message once its reply has come, a process failure once the page has
// loaded again.
class Page {
 public:
  // A page has loaded in `view`; the steps go on there.
  void loaded(StandInWebView& view);
  // The host posted a web message to the page.
  void replied(std::string_view json);

 private:
  void next();
  void await_reply_to(std::int64_t id);

  ComRef<StandInWebView> view_;
  enum class Waiting { load, reply, nothing } waiting_ = Waiting::load;
  std::int64_t awaited_id_ = 0;
  std::int64_t last_id_ = 0;
};

Page& page();

}  // namespace tovik::stand_in

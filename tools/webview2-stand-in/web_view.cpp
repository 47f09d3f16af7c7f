// The web view: its settings, event handlers, resource filters and the
// bridge script the host adds, and what the page does through it.
#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "event_args.h"
#include "stand_in.h"

namespace tovik::stand_in {
namespace {

// The filter's pattern over the whole address: * is any run of
// characters, ? any one.
bool glob_matches(std::string_view pattern, std::string_view text) {
  // A used-up pattern matches only if the text is used up too, which is what makes the match cover
  // the whole address.
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip) {
      if (glob_matches(pattern.substr(1), text.substr(skip))) return true;
    }
    return false;
  }
  // The empty check comes first because front() needs a character, and because ? stands for
  // exactly one, never for none.
  if (text.empty() || (pattern.front() != '?' && pattern.front() != text.front())) return false;
  return glob_matches(pattern.substr(1), text.substr(1));
}

// The invoke key as the bridge script carries it: a quoted run of 32
// hexadecimal digits, the script's own text being what a page would run.
std::string key_in(std::string_view script) {
  // Every quote is tried as the opening one, closing quotes included, so a quoted string of
  // another length earlier in the script doesn't hide the key.
  for (std::size_t at = script.find('"'); at != std::string_view::npos; at = script.find('"', at + 1)) {
    // With the opening quote at 10, the digits fill 11 to 42 and the closing quote must be at 43,
    // which is at + 33. The size test comes first so that index is never read past the end.
    if (at + 33 >= script.size() || script[at + 33] != '"') continue;
    std::string_view candidate = script.substr(at + 1, 32);
    if (std::all_of(candidate.begin(), candidate.end(), [](char c) { return std::isxdigit(c) != 0; })) {
      return std::string(candidate);
    }
  }
  // Empty means no key was found; the bridge record and the text load() shows both test for that.
  return {};
}

// "http://host" of an address.
std::string origin_of(std::string_view uri) {
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return {};
  return std::string(uri.substr(0, uri.find('/', scheme + 3)));
}

// Whatever follows the origin, query included. An address that is all origin gives "/", and one
// without "://" comes back whole, since its origin is empty.
std::string path_of(std::string_view uri) {
  const std::string origin = origin_of(uri);
  return origin.size() < uri.size() ? std::string(uri.substr(origin.size())) : "/";
}

// The files a document names with src="/…" or href="/…".
std::vector<std::string> linked_files(std::string_view html) {
  std::vector<std::string> files;
  // The leading space keeps longer names such as data-src from matching, and the slash at the end
  // leaves out relative and absolute addresses. All src files come before all href files, whatever
  // their order in the document, and a file named twice is listed twice.
  for (std::string_view attribute : {" src=\"/", " href=\"/"}) {
    for (std::size_t at = html.find(attribute); at != std::string_view::npos;
         at = html.find(attribute, at + 1)) {
      // Steps back one character so the slash stays in the result: " src=\"/" is 7 long, so start
      // is at + 6, and src="/app.js" yields "/app.js".
      const std::size_t start = at + attribute.size() - 1;
      const std::size_t end = html.find('"', start);
      // A value whose closing quote is missing is skipped rather than run on to the end of the
      // document.
      if (end != std::string_view::npos) files.emplace_back(html.substr(start, end - start));
    }
  }
  return files;
}

}  // namespace

// The settings object is made once here and handed out by every get_Settings call. The window may
// be null, in which case show() does nothing.
StandInWebView::StandInWebView(StandInEnvironment& environment, HWND view_window)
    : environment_(ComRef<StandInEnvironment>::borrow(&environment)),
      view_window_(view_window),
      settings_(make_com<StandInSettings, StandInSettings>()) {}

HRESULT StandInWebView::get_Settings(ICoreWebView2Settings** settings) {
  if (const HRESULT refused = enter("ICoreWebView2.get_Settings", closed_); FAILED(refused)) return refused;
  if (settings == nullptr) return E_POINTER;
  // The caller receives a reference of its own and must release it, while the view keeps the one
  // in settings_.
  settings_->AddRef();
  *settings = settings_.get();
  return S_OK;
}

// Tells the address of the last navigation that went ahead, as load() sets source_ only once the
// host's handlers have let it pass. Straight after Navigate it is therefore still the old one, or
// "about:blank" before the first. The caller frees the returned string.
HRESULT StandInWebView::get_Source(LPWSTR* uri) {
  if (const HRESULT refused = enter("ICoreWebView2.get_Source", closed_); FAILED(refused)) return refused;
  if (uri == nullptr) return E_POINTER;
  *uri = task_string(source_.empty() ? "about:blank" : source_);
  return S_OK;
}

HRESULT StandInWebView::Navigate(LPCWSTR uri) {
  // Converted before enter() so the address is part of the recorded call, even one that is
  // refused. The copy also lets the caller free its string before the navigation runs.
  const std::string address = narrow(uri);
  if (const HRESULT refused = enter("ICoreWebView2.Navigate " + address, closed_); FAILED(refused))
    return refused;
  // std::function needs a callable that can be copied, and copying the shared_ptr shares one
  // ComRef between the copies. The work carries that reference with it until it has run.
  auto self = std::make_shared<ComRef<StandInWebView>>(ComRef<StandInWebView>::borrow(this));
  // NavigationStarting is raised from load(), so the host never hears it from inside its own
  // Navigate call. S_OK only means the navigation was queued.
  later([self, address] { (*self)->load(address); });
  return S_OK;
}

// not_offered() records the call and checks the thread but doesn't look at closed_, so methods
// like this one answer E_NOTIMPL even after close().
HRESULT StandInWebView::NavigateToString(LPCWSTR) { return not_offered("ICoreWebView2.NavigateToString"); }

HRESULT StandInWebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                               EventRegistrationToken* token) {
  // enter() comes before the handler list is touched, so a call from the wrong thread or after
  // close() registers nothing.
  if (const HRESULT refused = enter("ICoreWebView2.add_NavigationStarting", closed_); FAILED(refused))
    return refused;
  return navigation_starting_.add(handler, token);
}
HRESULT StandInWebView::remove_NavigationStarting(EventRegistrationToken token) {
  // After close() this is refused with E_UNEXPECTED; the handlers are gone by then, as close()
  // clears every list.
  if (const HRESULT refused = enter("ICoreWebView2.remove_NavigationStarting", closed_); FAILED(refused))
    return refused;
  return navigation_starting_.remove(token);
}

// Neither the handler nor the token is touched, so a host must not use the token after this fails.
// The same goes for the other events that aren't offered.
HRESULT StandInWebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
                                           EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_ContentLoading");
}
HRESULT StandInWebView::remove_ContentLoading(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_ContentLoading");
}
HRESULT StandInWebView::add_SourceChanged(ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_SourceChanged");
}
HRESULT StandInWebView::remove_SourceChanged(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_SourceChanged");
}
HRESULT StandInWebView::add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
                                           EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_HistoryChanged");
}
HRESULT StandInWebView::remove_HistoryChanged(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_HistoryChanged");
}
// The end of a load is told to page() directly by load(), not to the host through an event.
HRESULT StandInWebView::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_NavigationCompleted");
}
HRESULT StandInWebView::remove_NavigationCompleted(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_NavigationCompleted");
}
HRESULT StandInWebView::add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                    EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_FrameNavigationStarting");
}
HRESULT StandInWebView::remove_FrameNavigationStarting(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_FrameNavigationStarting");
}
HRESULT StandInWebView::add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                     EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_FrameNavigationCompleted");
}
HRESULT StandInWebView::remove_FrameNavigationCompleted(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_FrameNavigationCompleted");
}
HRESULT StandInWebView::add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
                                                EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_ScriptDialogOpening");
}
HRESULT StandInWebView::remove_ScriptDialogOpening(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_ScriptDialogOpening");
}
HRESULT StandInWebView::add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_PermissionRequested");
}
HRESULT StandInWebView::remove_PermissionRequested(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_PermissionRequested");
}

// These handlers are called from fail_process().
HRESULT StandInWebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                          EventRegistrationToken* token) {
  if (const HRESULT refused = enter("ICoreWebView2.add_ProcessFailed", closed_); FAILED(refused))
    return refused;
  return process_failed_.add(handler, token);
}
HRESULT StandInWebView::remove_ProcessFailed(EventRegistrationToken token) {
  if (const HRESULT refused = enter("ICoreWebView2.remove_ProcessFailed", closed_); FAILED(refused))
    return refused;
  return process_failed_.remove(token);
}

HRESULT StandInWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR java_script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (const HRESULT refused = enter("ICoreWebView2.AddScriptToExecuteOnDocumentCreated", closed_);
      FAILED(refused))
    return refused;
  // Checked before any state changes, so a refused call leaves the earlier key and the bridge flag
  // as they were.
  if (java_script == nullptr || handler == nullptr) return E_POINTER;
  const std::string script = narrow(java_script);
  // Each call replaces the key, so a later script without one leaves the view with no key.
  invoke_key_ = key_in(script);
  // Set even when no key was found: load() uses it to tell whether a script was added in time, and
  // invoke_key_ to tell whether the bridge is in place.
  has_bridge_script_ = true;
  // Plain text searches, so the script must contain these words exactly, down to the single space
  // in "storageWritable: false".
  record(std::string("bridge script: ") + (invoke_key_.empty() ? "no invoke key" : "an invoke key") + ", " +
         (script.find("window.chrome.webview") != std::string::npos ? "posts through window.chrome.webview"
                                                                    : "no window.chrome.webview") +
         (script.find("storageWritable: false") != std::string::npos ? ", storage not writable" : ""));
  auto completed = std::make_shared<ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>>(
      ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::borrow(handler));
  // The completion is queued, so the handler never runs inside the host's call. As queued work
  // keeps its order, a Navigate made right after this one is carried out after the completion. The
  // script's id is "1" for every script.
  later([completed] { (*completed)->Invoke(S_OK, L"1"); });
  return S_OK;
}

HRESULT StandInWebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) {
  return not_offered("ICoreWebView2.RemoveScriptToExecuteOnDocumentCreated");
}
// As the call fails, the completion handler is never invoked, and a host must not wait for it.
HRESULT StandInWebView::ExecuteScript(LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*) {
  return not_offered("ICoreWebView2.ExecuteScript");
}
HRESULT StandInWebView::CapturePreview(CapturePreviewImageFormat, IStream*,
                                       ICoreWebView2CapturePreviewCompletedHandler*) {
  return not_offered("ICoreWebView2.CapturePreview");
}

HRESULT StandInWebView::Reload() {
  if (const HRESULT refused = enter("ICoreWebView2.Reload", closed_); FAILED(refused)) return refused;
  auto self = std::make_shared<ComRef<StandInWebView>>(ComRef<StandInWebView>::borrow(this));
  // source_ is read when the work runs, not when Reload is called, so a Navigate queued just
  // before decides what is loaded. load() then gets a reference to source_ itself, and its
  // assignment to source_ becomes a self-assignment, which std::string allows.
  later([self] { (*self)->load((*self)->source_); });
  return S_OK;
}

HRESULT StandInWebView::PostWebMessageAsJson(LPCWSTR web_message_as_json) {
  const std::string json = narrow(web_message_as_json);
  // The message is recorded before it is checked, so malformed JSON can still be seen in the
  // record.
  if (const HRESULT refused = enter("ICoreWebView2.PostWebMessageAsJson " + json, closed_); FAILED(refused))
    return refused;
  // accept() only tests the syntax and doesn't throw on bad input. A null message is refused here
  // too, as narrow() turns it into "(null)", which isn't JSON.
  if (!nlohmann::json::accept(json)) return E_INVALIDARG;
  // Handed over at once rather than through later(), so whatever the page does in answer happens
  // before this call returns to the host.
  page().replied(json);
  return S_OK;
}

HRESULT StandInWebView::PostWebMessageAsString(LPCWSTR) {
  return not_offered("ICoreWebView2.PostWebMessageAsString");
}

// These handlers hear what post_to_host() sends.
HRESULT StandInWebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                               EventRegistrationToken* token) {
  if (const HRESULT refused = enter("ICoreWebView2.add_WebMessageReceived", closed_); FAILED(refused))
    return refused;
  return web_message_received_.add(handler, token);
}
HRESULT StandInWebView::remove_WebMessageReceived(EventRegistrationToken token) {
  if (const HRESULT refused = enter("ICoreWebView2.remove_WebMessageReceived", closed_); FAILED(refused))
    return refused;
  return web_message_received_.remove(token);
}

HRESULT StandInWebView::CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR,
                                                   ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) {
  return not_offered("ICoreWebView2.CallDevToolsProtocolMethod");
}

HRESULT StandInWebView::get_BrowserProcessId(UINT32* value) {
  if (const HRESULT refused = enter("ICoreWebView2.get_BrowserProcessId", closed_); FAILED(refused))
    return refused;
  if (value == nullptr) return E_POINTER;
  *value = environment_->browser_process_id();
  return S_OK;
}

HRESULT StandInWebView::get_CanGoBack(BOOL*) { return not_offered("ICoreWebView2.get_CanGoBack"); }
HRESULT StandInWebView::get_CanGoForward(BOOL*) { return not_offered("ICoreWebView2.get_CanGoForward"); }
HRESULT StandInWebView::GoBack() { return not_offered("ICoreWebView2.GoBack"); }
HRESULT StandInWebView::GoForward() { return not_offered("ICoreWebView2.GoForward"); }
HRESULT StandInWebView::GetDevToolsProtocolEventReceiver(LPCWSTR,
                                                         ICoreWebView2DevToolsProtocolEventReceiver**) {
  return not_offered("ICoreWebView2.GetDevToolsProtocolEventReceiver");
}
HRESULT StandInWebView::Stop() { return not_offered("ICoreWebView2.Stop"); }

// These handlers are called from request_new_window(), which reads their verdict from the
// arguments afterwards.
HRESULT StandInWebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                               EventRegistrationToken* token) {
  if (const HRESULT refused = enter("ICoreWebView2.add_NewWindowRequested", closed_); FAILED(refused))
    return refused;
  return new_window_requested_.add(handler, token);
}
HRESULT StandInWebView::remove_NewWindowRequested(EventRegistrationToken token) {
  if (const HRESULT refused = enter("ICoreWebView2.remove_NewWindowRequested", closed_); FAILED(refused))
    return refused;
  return new_window_requested_.remove(token);
}

HRESULT StandInWebView::add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                 EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_DocumentTitleChanged");
}
HRESULT StandInWebView::remove_DocumentTitleChanged(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_DocumentTitleChanged");
}
HRESULT StandInWebView::get_DocumentTitle(LPWSTR*) { return not_offered("ICoreWebView2.get_DocumentTitle"); }
HRESULT StandInWebView::AddHostObjectToScript(LPCWSTR, VARIANT*) {
  return not_offered("ICoreWebView2.AddHostObjectToScript");
}
HRESULT StandInWebView::RemoveHostObjectFromScript(LPCWSTR) {
  return not_offered("ICoreWebView2.RemoveHostObjectFromScript");
}
HRESULT StandInWebView::OpenDevToolsWindow() { return not_offered("ICoreWebView2.OpenDevToolsWindow"); }
HRESULT StandInWebView::add_ContainsFullScreenElementChanged(
    ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*) {
  return not_offered("ICoreWebView2.add_ContainsFullScreenElementChanged");
}
HRESULT StandInWebView::remove_ContainsFullScreenElementChanged(EventRegistrationToken) {
  return not_offered("ICoreWebView2.remove_ContainsFullScreenElementChanged");
}
HRESULT StandInWebView::get_ContainsFullScreenElement(BOOL*) {
  return not_offered("ICoreWebView2.get_ContainsFullScreenElement");
}

// A handler alone receives nothing: fetch() raises this event only for addresses that match a
// pattern added through AddWebResourceRequestedFilter.
HRESULT StandInWebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                 EventRegistrationToken* token) {
  if (const HRESULT refused = enter("ICoreWebView2.add_WebResourceRequested", closed_); FAILED(refused))
    return refused;
  return web_resource_requested_.add(handler, token);
}
HRESULT StandInWebView::remove_WebResourceRequested(EventRegistrationToken token) {
  if (const HRESULT refused = enter("ICoreWebView2.remove_WebResourceRequested", closed_); FAILED(refused))
    return refused;
  return web_resource_requested_.remove(token);
}

HRESULT StandInWebView::AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext resource_context) {
  const std::string pattern = narrow(uri);
  // The kind of request is recorded as its number, next to the pattern, so filters that are then
  // dropped can still be seen in the record.
  if (const HRESULT refused = enter(
          "ICoreWebView2.AddWebResourceRequestedFilter " + pattern + " " + std::to_string(resource_context),
          closed_);
      FAILED(refused)) {
    return refused;
  }
  // A null address matches nothing; only the filter for every kind of
  // request is kept, the only one a page of files needs.
  if (uri != nullptr && resource_context == web_resource_context_all) filters_.push_back(pattern);
  return S_OK;
}

// The message carries source_ as its sender, so it names the last navigation that went ahead. The
// handlers run before this returns; after close() there are none left to hear it.
void StandInWebView::post_to_host(const std::string& json) {
  auto args = make_com<WebMessageReceivedArgs, WebMessageReceivedArgs>(source_, json);
  web_message_received_.raise(this, args.get());
}

// The verdict is read once raise() has returned, so the host has to decide inside its handler;
// cancelling later has no effect on this navigation.
bool StandInWebView::navigation_allowed(const std::string& uri) {
  auto args = make_com<NavigationStartingArgs, NavigationStartingArgs>(uri);
  navigation_starting_.raise(this, args.get());
  record("page: navigation to " + uri + (args->cancelled() ? " cancelled" : " allowed"));
  return !args->cancelled();
}

// Only asks and records. No window is opened, whatever the host answers.
void StandInWebView::request_new_window(const std::string& uri) {
  auto args = make_com<NewWindowRequestedArgs, NewWindowRequestedArgs>(uri);
  new_window_requested_.raise(this, args.get());
  record("page: new window for " + uri + (args->handled() ? " handled by the host" : " left to the runtime"));
}

// Asks the host for one address and returns the body it answers with. Nothing comes back in two
// cases, told apart in the record: no filter covers the address, or the host was asked and set no
// response. A response counts whatever its status, so an error page is returned and counted as
// well.
std::optional<std::string> StandInWebView::fetch(const std::string& uri) {
  // none_of is true for an empty list, so until the host has added a filter it isn't asked for
  // anything.
  if (std::none_of(filters_.begin(), filters_.end(),
                   [&uri](const std::string& filter) { return glob_matches(filter, uri); })) {
    record("page: " + uri + " is not the host's to serve");
    return std::nullopt;
  }
  auto args = make_com<WebResourceRequestedArgs, WebResourceRequestedArgs>(uri);
  web_resource_requested_.raise(this, args.get());
  // The response is reached through args, which has to stay in scope until the body has been
  // returned.
  const WebResourceResponse* response = args->response();
  if (response == nullptr) {
    record("page: no answer for " + uri);
    return std::nullopt;
  }
  // An empty value is recorded as "no security policy", the same as a header that isn't there.
  const std::string policy = response->header("Content-Security-Policy");
  record("page: served " + path_of(uri) + " " + std::to_string(response->status()) + " " +
         response->header("Content-Type") + ", " + std::to_string(response->body().size()) + " bytes, " +
         (policy.empty() ? "no security policy" : "security policy " + policy));
  // Counts the document as well as the files it links to; load() sets it back to zero for each
  // navigation.
  ++files_served_;
  return response->body();
}

void StandInWebView::fail_process(ProcessFailedKind kind) {
  // The environment hears of a browser exit before the event is raised, so it already knows when
  // the host's handlers run. Other kinds of failure concern this view alone.
  if (kind == process_failed_browser_process_exited) environment_->browser_process_failed();
  auto args = make_com<ProcessFailedArgs, ProcessFailedArgs>(kind);
  process_failed_.raise(this, args.get());
}

// Setting closed_ makes enter() refuse further calls, and clearing the lists lets go of the host's
// handlers. Work already queued still runs: load() then stops at its first line, while a waiting
// script completion is still delivered.
void StandInWebView::close() {
  closed_ = true;
  navigation_starting_.clear();
  web_message_received_.clear();
  new_window_requested_.clear();
  web_resource_requested_.clear();
  process_failed_.clear();
}

void StandInWebView::load(const std::string& uri) {
  // The view may have been closed between the call that queued this load and now.
  if (closed_) return;
  // Only noted; the navigation goes on, so the record shows a host that got the order wrong.
  if (!has_bridge_script_) record("page: navigated before the bridge script was added");
  // A cancelled navigation leaves source_, the file count and the window's text as they were, and
  // the page isn't told of it.
  if (!navigation_allowed(uri)) return;
  // Set before the fetches, so a host that asks for the source while serving a file gets the new
  // address.
  source_ = uri;
  files_served_ = 0;
  if (std::optional<std::string> document = fetch(uri)) {
    for (const std::string& file : linked_files(*document)) fetch(origin_of(uri) + file);
  }
  // Reached even when the host served no document; the text in the window then says 0 files.
  record("page: loaded " + uri);
  show("Tovik's page in the WebView2 stand-in\r\n\r\n" + uri + "\r\n" + std::to_string(files_served_) +
       " files served by the host\r\n" + (invoke_key_.empty() ? "no bridge" : "bridge in place"));
  // Comes last, so anything the page does from here, such as posting to the host, finds the new
  // source_ and the final file count.
  page().loaded(*this);
}

void StandInWebView::show(const std::string& text) {
  // The widened text is a temporary that lives until the call ends, long enough because
  // SetWindowTextW doesn't keep the pointer.
  if (view_window_ != nullptr) SetWindowTextW(view_window_, widen(text).c_str());
}

// Records the value as a number and keeps it nowhere, so no setting changes how the view behaves.
// It checks the thread but not whether the view was closed, as the settings object has no such
// flag: a host still holding it can go on making these calls.
HRESULT StandInSettings::put(std::string_view name, BOOL value) {
  if (!called("ICoreWebView2Settings." + std::string(name) + " " + std::to_string(value)))
    return RPC_E_WRONG_THREAD;
  return S_OK;
}

// With no stored value to give back, the getters are not offered and leave the output untouched.
HRESULT StandInSettings::get_IsScriptEnabled(BOOL*) {
  return not_offered("ICoreWebView2Settings.get_IsScriptEnabled");
}
HRESULT StandInSettings::put_IsScriptEnabled(BOOL enabled) { return put("put_IsScriptEnabled", enabled); }
HRESULT StandInSettings::get_IsWebMessageEnabled(BOOL*) {
  return not_offered("ICoreWebView2Settings.get_IsWebMessageEnabled");
}
// Turning this off is only recorded; post_to_host() still raises its event.
HRESULT StandInSettings::put_IsWebMessageEnabled(BOOL enabled) {
  return put("put_IsWebMessageEnabled", enabled);
}
HRESULT StandInSettings::get_AreDefaultScriptDialogsEnabled(BOOL*) {
  return not_offered("ICoreWebView2Settings.get_AreDefaultScriptDialogsEnabled");
}
HRESULT StandInSettings::put_AreDefaultScriptDialogsEnabled(BOOL enabled) {
  return put("put_AreDefaultScriptDialogsEnabled", enabled);
}
HRESULT StandInSettings::get_IsStatusBarEnabled(BOOL*) {
  return not_offered("ICoreWebView2Settings.get_IsStatusBarEnabled");
}
HRESULT StandInSettings::put_IsStatusBarEnabled(BOOL enabled) {
  return put("put_IsStatusBarEnabled", enabled);
}
HRESULT StandInSettings::get_AreDevToolsEnabled(BOOL*) {
  return not_offered("ICoreWebView2Settings.get_AreDevToolsEnabled");
}
HRESULT StandInSettings::put_AreDevToolsEnabled(BOOL enabled) {
  return put("put_AreDevToolsEnabled", enabled);
}
HRESULT StandInSettings::get_AreDefaultContextMenusEnabled(BOOL*) {
  return not_offered("ICoreWebView2Settings.get_AreDefaultContextMenusEnabled");
}
HRESULT StandInSettings::put_AreDefaultContextMenusEnabled(BOOL enabled) {
  return put("put_AreDefaultContextMenusEnabled", enabled);
}
HRESULT StandInSettings::get_AreHostObjectsAllowed(BOOL*) {
  return not_offered("ICoreWebView2Settings.get_AreHostObjectsAllowed");
}
HRESULT StandInSettings::put_AreHostObjectsAllowed(BOOL allowed) {
  return put("put_AreHostObjectsAllowed", allowed);
}
HRESULT StandInSettings::get_IsZoomControlEnabled(BOOL*) {
  return not_offered("ICoreWebView2Settings.get_IsZoomControlEnabled");
}
// With FALSE this leaves "call ICoreWebView2Settings.put_IsZoomControlEnabled 0" in the record.
// The names passed to put() thus become part of the record's text, and whatever compares that text
// depends on them.
HRESULT StandInSettings::put_IsZoomControlEnabled(BOOL enabled) {
  return put("put_IsZoomControlEnabled", enabled);
}

}  // namespace tovik::stand_in

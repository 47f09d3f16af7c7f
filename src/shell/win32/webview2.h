// The part of WebView2's COM interface that the web view host uses, declared
// by this project from the interfaces' published binary layout (names,
// interface ids, the order of each interface's methods, parameter types):
// no SDK header is used. Each interface lists every method up to the last
// one the host calls, in the runtime's order, since a method's place in the
// table is what the runtime reads; methods the host never calls keep their
// places with their true parameter types. Private to the Win32 shell.
#pragma once

#include <windows.h>

#include <eventtoken.h>
#include <objidl.h>
#include <unknwn.h>

namespace tovik::webview2 {

// An interface id from its registry text, checked when compiled.
consteval GUID iid(const char (&text)[37]) {
  // Turns `digits` characters starting at index `at` into a number, most significant digit first.
  // For the first handler id below, `hex(9, 4)` reads "C9D8": 12, then 12 * 16 + 9 = 201, then
  // 3229, then 51672, which is 0xC9D8.
  auto hex = [&text](int at, int digits) {
    unsigned long long value = 0;
    for (int i = at; i < at + digits; ++i) {
      const char c = text[i];
      // -1 stands for "no digit found". The three ranges below don't overlap, so at most one of
      // them replaces it, and a hyphen inside a group is left at -1.
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (digit < 0) throw "not a hexadecimal digit";  // a compile error in a consteval call
      // The longest group read in one call is eight digits, 32 bits, so the 64-bit accumulator
      // can't overflow and the narrowing casts below lose nothing.
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
  };
  // The parameter type already fixes the length at 36 characters plus the terminator, so the form
  // with braces around it doesn't compile. This check fixes the 8-4-4-4-12 grouping, which the
  // constant indexes below rely on.
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') throw "not an interface id";
  GUID id{};
  // Data1 to Data3 are integers and take the value of their whole group, whatever the machine's
  // byte order. Data4 is a byte array, so it is filled two digits at a time in the order of the
  // text.
  id.Data1 = static_cast<unsigned long>(hex(0, 8));
  id.Data2 = static_cast<unsigned short>(hex(9, 4));
  id.Data3 = static_cast<unsigned short>(hex(14, 4));
  // The fourth group supplies only the first two bytes of Data4; the last group supplies the other
  // six.
  id.Data4[0] = static_cast<unsigned char>(hex(19, 2));
  id.Data4[1] = static_cast<unsigned char>(hex(21, 2));
  // With i = 0 this reads characters 24 and 25 into Data4[2]; with i = 5 it reads 34 and 35, the
  // last two before the terminator, into Data4[7].
  for (int i = 0; i < 6; ++i) id.Data4[2 + i] = static_cast<unsigned char>(hex(24 + 2 * i, 2));
  return id;
}

// Enumerations are 32-bit values.
using WebResourceContext = INT32;
// Goes with the address pattern in AddWebResourceRequestedFilter and places no limit on the kind
// of resource, so documents, scripts, styles and images matching the pattern are all reported.
inline constexpr WebResourceContext web_resource_context_all = 0;
using MoveFocusReason = INT32;
// The reason to give MoveFocus when the host itself puts the focus into the page, as opposed to
// the user tabbing into it forwards or backwards.
inline constexpr MoveFocusReason move_focus_programmatic = 0;
using CapturePreviewImageFormat = INT32;
using ProcessFailedKind = INT32;
// These are the values to compare with what get_ProcessFailedKind yields. A runtime can report
// kinds beyond the three named here, so code that branches on them needs a path for other values.
inline constexpr ProcessFailedKind process_failed_browser_process_exited = 0;
inline constexpr ProcessFailedKind process_failed_render_process_exited = 1;
inline constexpr ProcessFailedKind process_failed_render_process_unresponsive = 2;

// Alpha first, then red, green and blue.
struct Color {
  // The structure is passed by value to the runtime, so the order and size of the four bytes are
  // part of the call. Opaque red is {255, 255, 0, 0}; a COLORREF has a different order and can't
  // be copied over as it is.
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};

// The interfaces refer to one another in both directions, and the handlers come before the objects
// they receive, so the names must be known before the definitions. Pointers to incomplete types
// are enough for the signatures.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2ProcessFailedEventArgs;
// Only named by methods the host never calls.
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
// Methods take these types by pointer, so a declaration keeps the signatures exact without a
// definition. Before one of those methods can be used with a real object, its type needs a full
// definition with its id and methods in the runtime's order.
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2Deferral;

// A COM interface has no destructor of its own: a virtual one would take a
// place in the method table that the runtime does not have.
// NOLINTBEGIN(cppcoreguidelines-virtual-class-destructor)

// The handlers the host implements: IUnknown's three methods and Invoke.

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // A static constant takes no room in the object and no place in the method table, so each
  // interface can carry its id without changing its layout. An implementation's QueryInterface has
  // to answer to this id as well as to IUnknown's.
  static constexpr GUID id = iid("4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D");
  // `environment` is usable only when `error_code` is a success code. As with other COM input
  // pointers, it is lent for the duration of the call: a handler that keeps it must add a
  // reference.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, ICoreWebView2Environment* environment) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr GUID id = iid("6C4819F3-C9B7-4260-8127-C9F5BDE7F68C");
  // The second asynchronous step, started by CreateCoreWebView2Controller on the environment. The
  // controller is lent in the same way, and losing the last reference to it ends the web view, so
  // it has to be kept with a reference of its own.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, ICoreWebView2Controller* controller) = 0;
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr GUID id = iid("B99369F3-9B11-47B5-BC6F-8E7895FCEA17");
  // `script_id` is the value RemoveScriptToExecuteOnDocumentCreated expects. The string belongs to
  // the caller, so it must be copied if it is needed after the call.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, LPCWSTR script_id) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr GUID id = iid("9ADBE429-F36D-432B-9DDC-F8881FBD76E3");
  // The decision about the navigation is given through put_Cancel on `args`, not through the
  // returned HRESULT. The same handler type serves add_NavigationStarting and
  // add_FrameNavigationStarting, so one implementation can apply one rule to the page and its
  // frames.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr GUID id = iid("D4C185FE-C81C-4989-97AF-2D3FA7AB5651");
  // Raised when the page asks for another window, for instance through window.open or a link with
  // a new target. The answer goes back through put_Handled and put_NewWindow on `args`.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID id = iid("57213F19-00E6-49FA-8E07-898EA01ECBD2");
  // Receives what the page sends with window.chrome.webview.postMessage. `args` also tells which
  // document sent it, which matters if the message is to be acted on.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr GUID id = iid("AB00B74C-15F1-4646-80E8-E76341D25D71");
  // Called for requests that match a filter set with AddWebResourceRequestedFilter. The handler
  // answers by giving `args` a response made by the environment's CreateWebResourceResponse.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// ProcessFailed's handler and arguments are not in the fact sheet the rest
// was written from: their ids and layout are those the 1.0 SDK publishes,
// not yet checked against a runtime.
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr GUID id = iid("79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// Options of the environment, which the host hands the runtime's own entry
// point; their getters return strings from the COM task allocator.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  // The host implements this interface and the runtime calls it, the reverse of the objects
  // further down. The runtime's own entry point takes the options as a plain IUnknown, so it has
  // to ask for this id to reach the methods.
  static constexpr GUID id = iid("2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5");
  // The caller frees the string it gets, so an implementation must return a new CoTaskMemAlloc
  // copy on each call. Returning a pointer to its own buffer or to a literal would have the
  // runtime free memory that isn't from that allocator.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  // BOOL is a 32-bit integer, so the implementation must write four bytes through the pointer; a
  // C++ bool would fill only one of them.
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// The runtime's objects.

struct ICoreWebView2Environment : IUnknown {
  static constexpr GUID id = iid("B96D755E-0319-4E92-A296-23436F46A1FC");
  // IUnknown's methods take places 0 to 2 of the table, so this one is at 3 and
  // CreateWebResourceResponse at 4. A success code here means only that creation has begun; the
  // outcome comes later through `handler`, on the thread's message loop.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent_window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // `headers` is one string with the header lines separated by line breaks. The response comes
  // back with a reference that the caller owns and releases once it has been handed to
  // put_Response.
  virtual HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) = 0;
  // The string comes from the COM task allocator and the caller frees it with CoTaskMemFree. The
  // same holds for the other LPWSTR results of the runtime's objects below.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version_info) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

struct ICoreWebView2Controller : IUnknown {
  static constexpr GUID id = iid("4D00C0D1-9434-4EB6-8078-8697A560334F");
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* is_visible) = 0;
  // Hiding or minimizing the parent window doesn't by itself tell the web view that it is out of
  // sight; this call does, and lets it stop drawing.
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL is_visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  // The rectangle is in the parent window's client coordinates. The web view doesn't follow its
  // parent's size, so it keeps its old rectangle after a resize until this is called again.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom_factor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom_factor) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                                          EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom_factor) = 0;
  // Moves the keyboard focus into the page. Giving the focus to the parent window alone leaves
  // keystrokes with that window.
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(
      ICoreWebView2MoveFocusRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                 EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                  EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent_window) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent_window) = 0;
  // For moves of the parent that leave the bounds as they are. The web view uses the position on
  // the screen to place things such as drop-down lists and dialogs, and put_Bounds with an
  // unchanged rectangle would not tell it.
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // Shuts the web view down but releases no references: the controller and web view pointers still
  // have to be released. Calls on the web view after this fail, so whatever is needed from it must
  // be read first.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // Place 25, the last of the base interface. The returned pointer carries a reference for the
  // caller to release.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;
};

struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  // Creation hands out the base interface, so this one is obtained through QueryInterface with
  // this id. A runtime that lacks it answers with a failure, and the pointer must not be used
  // then.
  static constexpr GUID id = iid("C979903E-D4CA-4228-92EB-47EE3FA96EAB");
  // The derived table continues the base one, so this is at place 26 and the setter at 27. Adding
  // or dropping a method in ICoreWebView2Controller would shift both.
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) = 0;
};

struct ICoreWebView2 : IUnknown {
  static constexpr GUID id = iid("76ECEACB-0462-4D94-AC83-423A6793775E");
  // Changes to the settings object apply from the next navigation on, so settings meant for the
  // first page have to be made before Navigate.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  // Returns before the page has loaded. Event handlers, request filters and start-up scripts that
  // must cover the first page have to be in place before this call.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html_content) = 0;
  // `token` receives the key that the matching remove method takes. The runtime holds a reference
  // to the handler while it is registered, so a handler that holds the web view in turn forms a
  // cycle until it is removed or the web view is closed.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                                       EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                                      EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* handler,
                                                       EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
  // Covers navigations inside frames only; those of the page itself come through
  // add_NavigationStarting. A rule that should hold for both needs both registrations.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(
      ICoreWebView2ScriptDialogOpeningEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(
      ICoreWebView2PermissionRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                      EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
  // The script runs in each new document before the page's own scripts. Registration is
  // asynchronous: if Navigate is called before `handler` has been invoked, the first document may
  // load without the script.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR java_script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR script_id) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR java_script,
                                                  ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(CapturePreviewImageFormat image_format,
                                                   IStream* image_stream,
                                                   ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // The text is parsed and the page gets the resulting value: for {"a":1} it receives an object
  // whose a is 1. PostWebMessageAsString delivers the same seven characters as a plain string, and
  // text that isn't valid JSON makes this call fail.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR web_message_as_json) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR web_message_as_string) = 0;
  // Messages arrive only while IsWebMessageEnabled is on in the settings.
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CallDevToolsProtocolMethod(LPCWSTR method_name, LPCWSTR parameters_as_json,
                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  // Identifies the browser process that serves this web view. To wait for that process to end, the
  // id has to be read and a process handle opened before Close, while the web view still answers.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* can_go_back) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* can_go_forward) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
      LPCWSTR event_name, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  // Without a handler the runtime opens a window of its own for such a request.
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(
      ICoreWebView2DocumentTitleChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* contains_full_screen_element) = 0;
  // Registering the handler isn't enough: no request is reported until
  // AddWebResourceRequestedFilter has added a matching pattern.
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                                  WebResourceContext resource_context) = 0;
};

struct ICoreWebView2Settings : IUnknown {
  static constexpr GUID id = iid("E562E4F0-D7FA-43AC-8D71-C05150499F00");
  // Getters and setters alternate from place 3 on, so the setter of a pair is one place after its
  // getter. Leaving out a getter that looks unneeded would turn a write of one setting into a call
  // to another method.
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* enabled) = 0;
  // Controls both directions of the message bridge: the page's postMessage and the host's two
  // PostWebMessage methods.
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;
  // Governs whether objects given to AddHostObjectToScript can be reached from the page; the
  // message bridge doesn't depend on it.
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  static constexpr GUID id = iid("5B495469-E119-438A-9B18-7604F25F2E49");
  // The full address being opened, as a string the caller frees. The event is raised again for a
  // redirect, with the new address, so a check on this value also sees where a redirect leads.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* is_user_initiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* is_redirected) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** request_headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // TRUE stops the navigation, and the current document stays. It takes effect only if it is set
  // before the handler returns.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  static constexpr GUID id = iid("34ACB11C-FC37-4418-9132-F9C21D1EAFB9");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* new_window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** new_window) = 0;
  // TRUE with no window given through put_NewWindow means that nothing opens and the page's
  // window.open gets null. Left at FALSE, the runtime opens its own window.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID id = iid("0F99A40C-E962-4207-9E92-E3D542EFF849");
  // The address of the document that sent the message, not merely the one the web view was asked
  // to open. A check of the sender has to compare the whole origin: a bare prefix test would also
  // accept a longer host name that starts the same way.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  // Works for a message of whatever JSON type; the string hi comes back as "hi", quotes included.
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* web_message_as_json) = 0;
  // Gives the text without JSON quoting, but fails if the page posted something other than a
  // string, such as an object or a number. The result must be checked before the text is used.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* web_message_as_string) = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  static constexpr GUID id = iid("453E667F-12C7-49D4-BE6D-DDBE7956F57A");
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  // If no response is set, the request goes on as an ordinary network request, so a missing page
  // file needs an explicit error response to stay within the host.
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
  static constexpr GUID id = iid("97055CD4-512C-4264-8B5F-E3F446CEA6A5");
  // The complete address, including a query if there is one, so a lookup by path has to cut off
  // the origin and the query first.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
};

// Made by the environment; the host only hands it back.
struct ICoreWebView2WebResourceResponse : IUnknown {
  // Having no methods listed, the type still offers IUnknown's three, which is what reference
  // counting needs, and keeps response pointers distinct from other interfaces when compiled.
  static constexpr GUID id = iid("AAFCC94F-FA27-48FD-97DF-830EF75AAEC9");
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  static constexpr GUID id = iid("8155A9A4-1474-4A86-8CAE-151B0FA6B8CA");
  // Writes a 32-bit value to compare with the process_failed constants above. If the call fails,
  // `kind` can't be relied on, so it should be given a starting value.
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;
};

// NOLINTEND(cppcoreguidelines-virtual-class-destructor)

// The loader's entry point (WebView2Loader.dll), and the one the installed
// runtime's EmbeddedBrowserWebView.dll offers when no loader is at hand.
using CreateEnvironmentWithOptions =
    HRESULT(STDAPICALLTYPE*)(PCWSTR browser_executable_folder, PCWSTR user_data_folder,
                             ICoreWebView2EnvironmentOptions* environment_options,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using GetAvailableBrowserVersionString = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_executable_folder,
                                                                  LPWSTR* version_info);
using CreateEnvironmentWithOptionsInternal = HRESULT(STDAPICALLTYPE*)(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace tovik::webview2

// The hand-written WebView2 declarations against the published layout: each
// declared interface's id, read from its text as Windows reads it, and the
// place of every method it declares, so that a swapped, missing or extra
// method, or a wrong id, fails here rather than on a user's machine.
#include "shell/win32/webview2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::webview2 {
namespace {

// One interface as it is published: its id, and its own methods in the
// order of their places, which start at 3 after IUnknown's three, or after
// those of the interface it derives from.
struct Published {
  // This text joins the tables: a Declared entry and a `base` find their interface by it, so a
  // spelling that is off by one letter ends in find_published's throw.
  std::string_view name;
  // Kept as text with its braces, and as a plain pointer, because IIDFromString takes a
  // null-terminated wide string in that form.
  const wchar_t* id;
  // The index is what counts: entry i stands for place first_place + i in the table of virtual
  // methods, so a name dropped or moved here shifts the expected place of those after it.
  std::vector<std::string_view> methods;
  // Empty for an interface that derives straight from IUnknown. Otherwise it names another entry
  // of `published`, whose own list must be complete, because its length decides where this
  // interface's methods begin.
  std::string_view base = {};
};

// Must stand above `published`, which copies it at program start: variables of one source file are
// initialised in the order they are written. The list has to be complete, since its length also
// sets where ICoreWebView2Controller2's methods start.
const std::vector<std::string_view> controller_methods = {
    "get_IsVisible",
    "put_IsVisible",
    "get_Bounds",
    "put_Bounds",
    "get_ZoomFactor",
    "put_ZoomFactor",
    "add_ZoomFactorChanged",
    "remove_ZoomFactorChanged",
    "SetBoundsAndZoomFactor",
    "MoveFocus",
    "add_MoveFocusRequested",
    "remove_MoveFocusRequested",
    "add_GotFocus",
    "remove_GotFocus",
    "add_LostFocus",
    "remove_LostFocus",
    "add_AcceleratorKeyPressed",
    "remove_AcceleratorKeyPressed",
    "get_ParentWindow",
    "put_ParentWindow",
    "NotifyParentWindowPositionChanged",
    "Close",
    "get_CoreWebView2",
};

// The expected side, written out as literals and not taken from the header, so that a mistake
// there can't appear on both sides and cancel out. Entries are found by name, so their order is
// free; that of the methods inside one is not. A list may run on past what is declared:
// ICoreWebView2 has 58 names here and 55 in `declared`, and the last three are not compared.
const std::vector<Published> published = {
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
     L"{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}",
     {"Invoke"}},
    {"ICoreWebView2Environment",
     L"{B96D755E-0319-4E92-A296-23436F46A1FC}",
     {"CreateCoreWebView2Controller", "CreateWebResourceResponse", "get_BrowserVersionString",
      "add_NewBrowserVersionAvailable", "remove_NewBrowserVersionAvailable"}},
    {"ICoreWebView2EnvironmentOptions",
     L"{2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}",
     {"get_AdditionalBrowserArguments", "put_AdditionalBrowserArguments", "get_Language", "put_Language",
      "get_TargetCompatibleBrowserVersion", "put_TargetCompatibleBrowserVersion",
      "get_AllowSingleSignOnUsingOSPrimaryAccount", "put_AllowSingleSignOnUsingOSPrimaryAccount"}},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
     L"{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}",
     {"Invoke"}},
    {"ICoreWebView2Controller", L"{4D00C0D1-9434-4EB6-8078-8697A560334F}", controller_methods},
    {"ICoreWebView2Controller2",
     L"{C979903E-D4CA-4228-92EB-47EE3FA96EAB}",
     {"get_DefaultBackgroundColor", "put_DefaultBackgroundColor"},
     "ICoreWebView2Controller"},
    {"ICoreWebView2",
     L"{76ECEACB-0462-4D94-AC83-423A6793775E}",
     {"get_Settings",
      "get_Source",
      "Navigate",
      "NavigateToString",
      "add_NavigationStarting",
      "remove_NavigationStarting",
      "add_ContentLoading",
      "remove_ContentLoading",
      "add_SourceChanged",
      "remove_SourceChanged",
      "add_HistoryChanged",
      "remove_HistoryChanged",
      "add_NavigationCompleted",
      "remove_NavigationCompleted",
      "add_FrameNavigationStarting",
      "remove_FrameNavigationStarting",
      "add_FrameNavigationCompleted",
      "remove_FrameNavigationCompleted",
      "add_ScriptDialogOpening",
      "remove_ScriptDialogOpening",
      "add_PermissionRequested",
      "remove_PermissionRequested",
      "add_ProcessFailed",
      "remove_ProcessFailed",
      "AddScriptToExecuteOnDocumentCreated",
      "RemoveScriptToExecuteOnDocumentCreated",
      "ExecuteScript",
      "CapturePreview",
      "Reload",
      "PostWebMessageAsJson",
      "PostWebMessageAsString",
      "add_WebMessageReceived",
      "remove_WebMessageReceived",
      "CallDevToolsProtocolMethod",
      "get_BrowserProcessId",
      "get_CanGoBack",
      "get_CanGoForward",
      "GoBack",
      "GoForward",
      "GetDevToolsProtocolEventReceiver",
      "Stop",
      "add_NewWindowRequested",
      "remove_NewWindowRequested",
      "add_DocumentTitleChanged",
      "remove_DocumentTitleChanged",
      "get_DocumentTitle",
      "AddHostObjectToScript",
      "RemoveHostObjectFromScript",
      "OpenDevToolsWindow",
      "add_ContainsFullScreenElementChanged",
      "remove_ContainsFullScreenElementChanged",
      "get_ContainsFullScreenElement",
      "add_WebResourceRequested",
      "remove_WebResourceRequested",
      "AddWebResourceRequestedFilter",
      "RemoveWebResourceRequestedFilter",
      "add_WindowCloseRequested",
      "remove_WindowCloseRequested"}},
    {"ICoreWebView2Settings",
     L"{E562E4F0-D7FA-43AC-8D71-C05150499F00}",
     {"get_IsScriptEnabled", "put_IsScriptEnabled", "get_IsWebMessageEnabled", "put_IsWebMessageEnabled",
      "get_AreDefaultScriptDialogsEnabled", "put_AreDefaultScriptDialogsEnabled", "get_IsStatusBarEnabled",
      "put_IsStatusBarEnabled", "get_AreDevToolsEnabled", "put_AreDevToolsEnabled",
      "get_AreDefaultContextMenusEnabled", "put_AreDefaultContextMenusEnabled", "get_AreHostObjectsAllowed",
      "put_AreHostObjectsAllowed", "get_IsZoomControlEnabled", "put_IsZoomControlEnabled",
      "get_IsBuiltInErrorPageEnabled", "put_IsBuiltInErrorPageEnabled"}},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler",
     L"{B99369F3-9B11-47B5-BC6F-8E7895FCEA17}",
     {"Invoke"}},
    {"ICoreWebView2NavigationStartingEventHandler", L"{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}", {"Invoke"}},
    {"ICoreWebView2NavigationStartingEventArgs",
     L"{5B495469-E119-438A-9B18-7604F25F2E49}",
     {"get_Uri", "get_IsUserInitiated", "get_IsRedirected", "get_RequestHeaders", "get_Cancel", "put_Cancel",
      "get_NavigationId"}},
    {"ICoreWebView2NewWindowRequestedEventHandler", L"{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}", {"Invoke"}},
    {"ICoreWebView2NewWindowRequestedEventArgs",
     L"{34ACB11C-FC37-4418-9132-F9C21D1EAFB9}",
     {"get_Uri", "put_NewWindow", "get_NewWindow", "put_Handled", "get_Handled", "get_IsUserInitiated",
      "GetDeferral", "get_WindowFeatures"}},
    {"ICoreWebView2WebMessageReceivedEventHandler", L"{57213F19-00E6-49FA-8E07-898EA01ECBD2}", {"Invoke"}},
    {"ICoreWebView2WebMessageReceivedEventArgs",
     L"{0F99A40C-E962-4207-9E92-E3D542EFF849}",
     {"get_Source", "get_WebMessageAsJson", "TryGetWebMessageAsString"}},
    {"ICoreWebView2WebResourceRequestedEventHandler", L"{AB00B74C-15F1-4646-80E8-E76341D25D71}", {"Invoke"}},
    {"ICoreWebView2WebResourceRequestedEventArgs",
     L"{453E667F-12C7-49D4-BE6D-DDBE7956F57A}",
     {"get_Request", "get_Response", "put_Response", "GetDeferral", "get_ResourceContext"}},
    {"ICoreWebView2WebResourceRequest",
     L"{97055CD4-512C-4264-8B5F-E3F446CEA6A5}",
     {"get_Uri", "put_Uri", "get_Method", "put_Method", "get_Content", "put_Content", "get_Headers"}},
    {"ICoreWebView2WebResourceResponse",
     L"{AAFCC94F-FA27-48FD-97DF-830EF75AAEC9}",
     {"get_Content", "put_Content", "get_Headers", "get_StatusCode", "put_StatusCode", "get_ReasonPhrase",
      "put_ReasonPhrase"}},
    // Published with the 1.0 SDK, like the rest.
    {"ICoreWebView2ProcessFailedEventHandler", L"{79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}", {"Invoke"}},
    {"ICoreWebView2ProcessFailedEventArgs",
     L"{8155A9A4-1474-4A86-8CAE-151B0FA6B8CA}",
     {"get_ProcessFailedKind"}},
};

// The place of a virtual method in its table: g++ keeps a pointer to a
// virtual member as one more than the method's offset in the table.
template <class Method>
std::ptrdiff_t slot(Method method) {
  // Relies on the Itanium C++ ABI, where a pointer to a member function is two words: the
  // function's address or table offset, then an adjustment to `this`. A compiler that keeps such
  // pointers in another size stops here at build time instead of yielding meaningless places.
  static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t offset = 0;
  // No cast turns a pointer to a member into an integer, so the bytes of its first word are copied
  // and the adjustment is left behind. The method has to be virtual: for an ordinary one that word
  // is the function's address, and the result means nothing.
  std::memcpy(&offset, &method, sizeof offset);
  // With 8-byte pointers, the first method after IUnknown's three lies at byte 24 and is kept as
  // 25, so (25 - 1) / 8 gives place 3. The cast keeps the division in signed arithmetic.
  return (offset - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One interface as declared here: its id and every method it declares,
// each with its place.
struct Declared {
  std::string_view name;
  // A copy of the header's own constant, so the value tested is the one that code using the
  // declaration gets.
  GUID id;
  // Pairs in the order of the published list. The name is compared with that list, and the place
  // comes from the table the compiler really built, so a wrong line here and a wrong header are
  // told apart.
  std::vector<std::pair<std::string_view, std::ptrdiff_t>> methods;
};

// Makes the text and the pointer from one word, so a name can't be paired with another method's
// place. A name the header doesn't declare fails to compile here.
#define TOVIK_METHOD(Interface, name) \
  { #name, slot(&Interface::name) }

// The side under test. The tests see just what is listed, so a method added to the header needs
// its line here, and a new interface needs an entry in both tables. A list may stop early, as
// ICoreWebView2Settings does after 16 of 18 methods, but may not skip one in between. `slot` works
// the places out as the table is filled, without an object of any interface.
const std::vector<Declared> declared = {
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::id,
     {TOVIK_METHOD(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke)}},
    {"ICoreWebView2Environment",
     ICoreWebView2Environment::id,
     {TOVIK_METHOD(ICoreWebView2Environment, CreateCoreWebView2Controller),
      TOVIK_METHOD(ICoreWebView2Environment, CreateWebResourceResponse),
      TOVIK_METHOD(ICoreWebView2Environment, get_BrowserVersionString),
      TOVIK_METHOD(ICoreWebView2Environment, add_NewBrowserVersionAvailable),
      TOVIK_METHOD(ICoreWebView2Environment, remove_NewBrowserVersionAvailable)}},
    {"ICoreWebView2EnvironmentOptions",
     ICoreWebView2EnvironmentOptions::id,
     {TOVIK_METHOD(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments),
      TOVIK_METHOD(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments),
      TOVIK_METHOD(ICoreWebView2EnvironmentOptions, get_Language),
      TOVIK_METHOD(ICoreWebView2EnvironmentOptions, put_Language),
      TOVIK_METHOD(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion),
      TOVIK_METHOD(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion),
      TOVIK_METHOD(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount),
      TOVIK_METHOD(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount)}},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
     ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::id,
     {TOVIK_METHOD(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke)}},
    {"ICoreWebView2Controller",
     ICoreWebView2Controller::id,
     {TOVIK_METHOD(ICoreWebView2Controller, get_IsVisible),
      TOVIK_METHOD(ICoreWebView2Controller, put_IsVisible),
      TOVIK_METHOD(ICoreWebView2Controller, get_Bounds),
      TOVIK_METHOD(ICoreWebView2Controller, put_Bounds),
      TOVIK_METHOD(ICoreWebView2Controller, get_ZoomFactor),
      TOVIK_METHOD(ICoreWebView2Controller, put_ZoomFactor),
      TOVIK_METHOD(ICoreWebView2Controller, add_ZoomFactorChanged),
      TOVIK_METHOD(ICoreWebView2Controller, remove_ZoomFactorChanged),
      TOVIK_METHOD(ICoreWebView2Controller, SetBoundsAndZoomFactor),
      TOVIK_METHOD(ICoreWebView2Controller, MoveFocus),
      TOVIK_METHOD(ICoreWebView2Controller, add_MoveFocusRequested),
      TOVIK_METHOD(ICoreWebView2Controller, remove_MoveFocusRequested),
      TOVIK_METHOD(ICoreWebView2Controller, add_GotFocus),
      TOVIK_METHOD(ICoreWebView2Controller, remove_GotFocus),
      TOVIK_METHOD(ICoreWebView2Controller, add_LostFocus),
      TOVIK_METHOD(ICoreWebView2Controller, remove_LostFocus),
      TOVIK_METHOD(ICoreWebView2Controller, add_AcceleratorKeyPressed),
      TOVIK_METHOD(ICoreWebView2Controller, remove_AcceleratorKeyPressed),
      TOVIK_METHOD(ICoreWebView2Controller, get_ParentWindow),
      TOVIK_METHOD(ICoreWebView2Controller, put_ParentWindow),
      TOVIK_METHOD(ICoreWebView2Controller, NotifyParentWindowPositionChanged),
      TOVIK_METHOD(ICoreWebView2Controller, Close),
      TOVIK_METHOD(ICoreWebView2Controller, get_CoreWebView2)}},
    {"ICoreWebView2Controller2",
     ICoreWebView2Controller2::id,
     {TOVIK_METHOD(ICoreWebView2Controller2, get_DefaultBackgroundColor),
      TOVIK_METHOD(ICoreWebView2Controller2, put_DefaultBackgroundColor)}},
    {"ICoreWebView2",
     ICoreWebView2::id,
     {TOVIK_METHOD(ICoreWebView2, get_Settings),
      TOVIK_METHOD(ICoreWebView2, get_Source),
      TOVIK_METHOD(ICoreWebView2, Navigate),
      TOVIK_METHOD(ICoreWebView2, NavigateToString),
      TOVIK_METHOD(ICoreWebView2, add_NavigationStarting),
      TOVIK_METHOD(ICoreWebView2, remove_NavigationStarting),
      TOVIK_METHOD(ICoreWebView2, add_ContentLoading),
      TOVIK_METHOD(ICoreWebView2, remove_ContentLoading),
      TOVIK_METHOD(ICoreWebView2, add_SourceChanged),
      TOVIK_METHOD(ICoreWebView2, remove_SourceChanged),
      TOVIK_METHOD(ICoreWebView2, add_HistoryChanged),
      TOVIK_METHOD(ICoreWebView2, remove_HistoryChanged),
      TOVIK_METHOD(ICoreWebView2, add_NavigationCompleted),
      TOVIK_METHOD(ICoreWebView2, remove_NavigationCompleted),
      TOVIK_METHOD(ICoreWebView2, add_FrameNavigationStarting),
      TOVIK_METHOD(ICoreWebView2, remove_FrameNavigationStarting),
      TOVIK_METHOD(ICoreWebView2, add_FrameNavigationCompleted),
      TOVIK_METHOD(ICoreWebView2, remove_FrameNavigationCompleted),
      TOVIK_METHOD(ICoreWebView2, add_ScriptDialogOpening),
      TOVIK_METHOD(ICoreWebView2, remove_ScriptDialogOpening),
      TOVIK_METHOD(ICoreWebView2, add_PermissionRequested),
      TOVIK_METHOD(ICoreWebView2, remove_PermissionRequested),
      TOVIK_METHOD(ICoreWebView2, add_ProcessFailed),
      TOVIK_METHOD(ICoreWebView2, remove_ProcessFailed),
      TOVIK_METHOD(ICoreWebView2, AddScriptToExecuteOnDocumentCreated),
      TOVIK_METHOD(ICoreWebView2, RemoveScriptToExecuteOnDocumentCreated),
      TOVIK_METHOD(ICoreWebView2, ExecuteScript),
      TOVIK_METHOD(ICoreWebView2, CapturePreview),
      TOVIK_METHOD(ICoreWebView2, Reload),
      TOVIK_METHOD(ICoreWebView2, PostWebMessageAsJson),
      TOVIK_METHOD(ICoreWebView2, PostWebMessageAsString),
      TOVIK_METHOD(ICoreWebView2, add_WebMessageReceived),
      TOVIK_METHOD(ICoreWebView2, remove_WebMessageReceived),
      TOVIK_METHOD(ICoreWebView2, CallDevToolsProtocolMethod),
      TOVIK_METHOD(ICoreWebView2, get_BrowserProcessId),
      TOVIK_METHOD(ICoreWebView2, get_CanGoBack),
      TOVIK_METHOD(ICoreWebView2, get_CanGoForward),
      TOVIK_METHOD(ICoreWebView2, GoBack),
      TOVIK_METHOD(ICoreWebView2, GoForward),
      TOVIK_METHOD(ICoreWebView2, GetDevToolsProtocolEventReceiver),
      TOVIK_METHOD(ICoreWebView2, Stop),
      TOVIK_METHOD(ICoreWebView2, add_NewWindowRequested),
      TOVIK_METHOD(ICoreWebView2, remove_NewWindowRequested),
      TOVIK_METHOD(ICoreWebView2, add_DocumentTitleChanged),
      TOVIK_METHOD(ICoreWebView2, remove_DocumentTitleChanged),
      TOVIK_METHOD(ICoreWebView2, get_DocumentTitle),
      TOVIK_METHOD(ICoreWebView2, AddHostObjectToScript),
      TOVIK_METHOD(ICoreWebView2, RemoveHostObjectFromScript),
      TOVIK_METHOD(ICoreWebView2, OpenDevToolsWindow),
      TOVIK_METHOD(ICoreWebView2, add_ContainsFullScreenElementChanged),
      TOVIK_METHOD(ICoreWebView2, remove_ContainsFullScreenElementChanged),
      TOVIK_METHOD(ICoreWebView2, get_ContainsFullScreenElement),
      TOVIK_METHOD(ICoreWebView2, add_WebResourceRequested),
      TOVIK_METHOD(ICoreWebView2, remove_WebResourceRequested),
      TOVIK_METHOD(ICoreWebView2, AddWebResourceRequestedFilter)}},
    {"ICoreWebView2Settings",
     ICoreWebView2Settings::id,
     {TOVIK_METHOD(ICoreWebView2Settings, get_IsScriptEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, put_IsScriptEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, get_IsWebMessageEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, put_IsWebMessageEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, get_AreDefaultScriptDialogsEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, put_AreDefaultScriptDialogsEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, get_IsStatusBarEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, put_IsStatusBarEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, get_AreDevToolsEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, put_AreDevToolsEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, get_AreDefaultContextMenusEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, get_AreHostObjectsAllowed),
      TOVIK_METHOD(ICoreWebView2Settings, put_AreHostObjectsAllowed),
      TOVIK_METHOD(ICoreWebView2Settings, get_IsZoomControlEnabled),
      TOVIK_METHOD(ICoreWebView2Settings, put_IsZoomControlEnabled)}},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler",
     ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::id,
     {TOVIK_METHOD(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke)}},
    {"ICoreWebView2NavigationStartingEventHandler",
     ICoreWebView2NavigationStartingEventHandler::id,
     {TOVIK_METHOD(ICoreWebView2NavigationStartingEventHandler, Invoke)}},
    {"ICoreWebView2NavigationStartingEventArgs",
     ICoreWebView2NavigationStartingEventArgs::id,
     {TOVIK_METHOD(ICoreWebView2NavigationStartingEventArgs, get_Uri),
      TOVIK_METHOD(ICoreWebView2NavigationStartingEventArgs, get_IsUserInitiated),
      TOVIK_METHOD(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected),
      TOVIK_METHOD(ICoreWebView2NavigationStartingEventArgs, get_RequestHeaders),
      TOVIK_METHOD(ICoreWebView2NavigationStartingEventArgs, get_Cancel),
      TOVIK_METHOD(ICoreWebView2NavigationStartingEventArgs, put_Cancel)}},
    {"ICoreWebView2NewWindowRequestedEventHandler",
     ICoreWebView2NewWindowRequestedEventHandler::id,
     {TOVIK_METHOD(ICoreWebView2NewWindowRequestedEventHandler, Invoke)}},
    {"ICoreWebView2NewWindowRequestedEventArgs",
     ICoreWebView2NewWindowRequestedEventArgs::id,
     {TOVIK_METHOD(ICoreWebView2NewWindowRequestedEventArgs, get_Uri),
      TOVIK_METHOD(ICoreWebView2NewWindowRequestedEventArgs, put_NewWindow),
      TOVIK_METHOD(ICoreWebView2NewWindowRequestedEventArgs, get_NewWindow),
      TOVIK_METHOD(ICoreWebView2NewWindowRequestedEventArgs, put_Handled)}},
    {"ICoreWebView2WebMessageReceivedEventHandler",
     ICoreWebView2WebMessageReceivedEventHandler::id,
     {TOVIK_METHOD(ICoreWebView2WebMessageReceivedEventHandler, Invoke)}},
    {"ICoreWebView2WebMessageReceivedEventArgs",
     ICoreWebView2WebMessageReceivedEventArgs::id,
     {TOVIK_METHOD(ICoreWebView2WebMessageReceivedEventArgs, get_Source),
      TOVIK_METHOD(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson),
      TOVIK_METHOD(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString)}},
    {"ICoreWebView2WebResourceRequestedEventHandler",
     ICoreWebView2WebResourceRequestedEventHandler::id,
     {TOVIK_METHOD(ICoreWebView2WebResourceRequestedEventHandler, Invoke)}},
    {"ICoreWebView2WebResourceRequestedEventArgs",
     ICoreWebView2WebResourceRequestedEventArgs::id,
     {TOVIK_METHOD(ICoreWebView2WebResourceRequestedEventArgs, get_Request),
      TOVIK_METHOD(ICoreWebView2WebResourceRequestedEventArgs, get_Response),
      TOVIK_METHOD(ICoreWebView2WebResourceRequestedEventArgs, put_Response)}},
    {"ICoreWebView2WebResourceRequest",
     ICoreWebView2WebResourceRequest::id,
     {TOVIK_METHOD(ICoreWebView2WebResourceRequest, get_Uri),
      TOVIK_METHOD(ICoreWebView2WebResourceRequest, put_Uri),
      TOVIK_METHOD(ICoreWebView2WebResourceRequest, get_Method)}},
    // The host only hands it back: it declares no method.
    {"ICoreWebView2WebResourceResponse", ICoreWebView2WebResourceResponse::id, {}},
    {"ICoreWebView2ProcessFailedEventHandler",
     ICoreWebView2ProcessFailedEventHandler::id,
     {TOVIK_METHOD(ICoreWebView2ProcessFailedEventHandler, Invoke)}},
    {"ICoreWebView2ProcessFailedEventArgs",
     ICoreWebView2ProcessFailedEventArgs::id,
     {TOVIK_METHOD(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind)}},
};

#undef TOVIK_METHOD

// Searches from the first entry on and hands back a reference into `published`, which stays good
// because that vector is const and lives until the program ends.
const Published& find_published(std::string_view name) {
  auto found =
      std::find_if(published.begin(), published.end(), [name](const auto& p) { return p.name == name; });
  // A name that isn't found is a mistake in these tables, not in the header. The throw reports it
  // by name, GoogleTest turns it into a failure of the running test, and the end iterator is never
  // dereferenced.
  if (found == published.end()) throw std::logic_error("no published interface " + std::string(name));
  return *found;
}

// Where an interface's own methods start: after IUnknown's three and those
// of the interfaces it derives from.
std::size_t first_place(const Published& published_interface) {
  // QueryInterface, AddRef and Release take places 0, 1 and 2. The recursion stops here too, so a
  // chain of bases has to end in an interface whose base is empty.
  if (published_interface.base.empty()) return 3;
  const Published& base = find_published(published_interface.base);
  // The base's start plus the number of its own methods, so a longer chain adds up step by step.
  // For ICoreWebView2Controller2 that is 3 + 23 = 26, which puts get_DefaultBackgroundColor at 26
  // and put_DefaultBackgroundColor at 27.
  return first_place(base) + base.methods.size();
}

// COM tells interfaces apart by id alone, so a wrong digit still compiles and shows itself only at
// run time, for instance when QueryInterface is refused. The header is compared with the table
// first, then the table's entries with one another.
TEST(WebView2Declarations, EachInterfaceHasItsPublishedId) {
  for (const Declared& ours : declared) {
    GUID id{};
    // Text that can't be parsed ends the test, since the comparison below would otherwise be
    // against an id that was never read.
    ASSERT_EQ(IIDFromString(find_published(ours.name).id, &id), S_OK) << ours.name;
    // An expectation and not an assertion, so the loop goes on and one run can report several
    // wrong ids.
    EXPECT_TRUE(IsEqualGUID(ours.id, id)) << ours.name;
  }
  // A line copied in the table would give two interfaces one id.
  for (std::size_t i = 0; i < published.size(); ++i) {
    // Starting at i + 1 compares each pair once and never an entry with itself. The loop above
    // can't notice a doubled id when the header holds the same wrong one.
    for (std::size_t j = i + 1; j < published.size(); ++j) {
      // The views make this compare characters; bare pointers would be compared by address and
      // could differ for equal text. Letter case counts as a difference, so ids in the table are
      // kept in capitals.
      EXPECT_NE(std::wstring_view(published[i].id), std::wstring_view(published[j].id))
          << published[i].name << " " << published[j].name;
    }
  }
}

// COM calls go by place, not by name: with a shifted table a call would reach a neighbouring
// method, and neither compiler nor linker would object. Names are checked against the published
// order and places against the compiler's table, and neither check would do alone.
TEST(WebView2Declarations, EachDeclaredMethodSitsInItsPublishedPlace) {
  for (const Declared& ours : declared) {
    const Published& theirs = find_published(ours.name);
    // The declared methods are the first ones published, in their order:
    // none is left out before the last one, none is swapped or added.
    ASSERT_LE(ours.methods.size(), theirs.methods.size()) << ours.name;
    // The assertion above keeps i inside the published list as well. Where no method is listed, as
    // for ICoreWebView2WebResourceResponse, the loop does nothing and the id is all that is
    // tested.
    for (std::size_t i = 0; i < ours.methods.size(); ++i) {
      const auto& [name, place] = ours.methods[i];
      // Needed for a method left out of both the header and `declared`. Without get_Source in
      // either, Navigate would be entry 1 at place 4, just where entry 1 is expected; only the
      // name, Navigate against get_Source, gives it away.
      EXPECT_EQ(name, theirs.methods[i]) << ours.name << " declares a method out of its order";
      // Catches a fault in the header itself. If it had get_IsVisible and put_IsVisible the wrong
      // way round, the names would still match line by line, but get_IsVisible would report place
      // 4 where 3 is expected. The cast gives both sides the same signed type.
      EXPECT_EQ(place, static_cast<std::ptrdiff_t>(first_place(theirs) + i)) << ours.name << "::" << name;
    }
  }
}

// Checked while compiling: a wrong size stops the build, and the test has nothing left to do when
// it runs. These values pass between program and runtime as raw bytes, with no conversion in which
// a difference would show.
TEST(WebView2Declarations, ValuesHaveTheRuntimesSizes) {
  // The size alone would not reveal A and B changing places, as Color would still take 4 bytes, so
  // the offsets of both are checked too.
  static_assert(sizeof(Color) == 4 && offsetof(Color, A) == 0 && offsetof(Color, B) == 3);
  // An add_ method fills in a token and the matching remove_ method takes it back, so with a
  // smaller type here the runtime would write past its end.
  static_assert(sizeof(EventRegistrationToken) == 8);
  // RECT is four 32-bit LONGs, 4 * 4 = 16. BOOL is Windows' 4-byte integer and not C++'s bool: a
  // getter writing a BOOL into a one-byte bool would overwrite the three bytes after it.
  static_assert(sizeof(RECT) == 16 && sizeof(BOOL) == 4 && sizeof(WebResourceContext) == 4);
  // get_ProcessFailedKind reports through a pointer, so an enum with a smaller underlying type
  // would be sent more bytes than it has room for.
  static_assert(sizeof(ProcessFailedKind) == 4);
}

}  // namespace
}  // namespace tovik::webview2

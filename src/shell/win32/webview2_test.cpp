// The hand-written WebView2 declarations, where a test can check them: the
// interface ids read from their text as Windows reads it, and each
// interface's method table as long as the runtime's.
#include "shell/win32/webview2.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace tovik::webview2 {
namespace {

TEST(WebView2Declarations, InterfaceIdsReadAsWindowsReadsThem) {
  const struct {
    const wchar_t* text;
    GUID ours;
  } read[] = {
      {L"{76ECEACB-0462-4D94-AC83-423A6793775E}", ICoreWebView2::id},
      {L"{0f99a40c-e962-4207-9e92-e3d542eff849}", ICoreWebView2WebMessageReceivedEventArgs::id},
  };
  for (const auto& [text, ours] : read) {
    GUID windows{};
    ASSERT_EQ(IIDFromString(text, &windows), S_OK);
    EXPECT_TRUE(IsEqualGUID(ours, windows));
  }
  const std::vector<GUID> ids = {
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::id,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::id,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::id,
      ICoreWebView2NavigationStartingEventHandler::id,
      ICoreWebView2NewWindowRequestedEventHandler::id,
      ICoreWebView2WebMessageReceivedEventHandler::id,
      ICoreWebView2WebResourceRequestedEventHandler::id,
      ICoreWebView2Environment::id,
      ICoreWebView2Controller::id,
      ICoreWebView2Controller2::id,
      ICoreWebView2::id,
      ICoreWebView2Settings::id,
      ICoreWebView2NavigationStartingEventArgs::id,
      ICoreWebView2NewWindowRequestedEventArgs::id,
      ICoreWebView2WebMessageReceivedEventArgs::id,
      ICoreWebView2WebResourceRequestedEventArgs::id,
      ICoreWebView2WebResourceRequest::id,
      ICoreWebView2WebResourceResponse::id,
  };
  // A copied line would give two interfaces one id.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j)
      EXPECT_FALSE(IsEqualGUID(ids[i], ids[j])) << i << " " << j;
  }
}

// The place of a virtual method in its table: g++ keeps a pointer to a
// virtual member as one more than the method's offset in the table.
template <class Method>
std::ptrdiff_t slot(Method method) {
  static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t offset = 0;
  std::memcpy(&offset, &method, sizeof offset);
  return (offset - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(WebView2Declarations, EachMethodTheHostCallsSitsInItsPlace) {
  // The last method the host calls in each interface, where the runtime
  // keeps it; every earlier place is then declared too.
  EXPECT_EQ(slot(&ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::Invoke), 3);
  EXPECT_EQ(slot(&ICoreWebView2Environment::CreateWebResourceResponse), 4);
  EXPECT_EQ(slot(&ICoreWebView2Environment::remove_NewBrowserVersionAvailable), 7);
  EXPECT_EQ(slot(&ICoreWebView2Controller::get_CoreWebView2), 25);
  EXPECT_EQ(slot(&ICoreWebView2Controller2::put_DefaultBackgroundColor), 27);
  EXPECT_EQ(slot(&ICoreWebView2::AddScriptToExecuteOnDocumentCreated), 27);
  EXPECT_EQ(slot(&ICoreWebView2::PostWebMessageAsJson), 32);
  EXPECT_EQ(slot(&ICoreWebView2::add_WebMessageReceived), 34);
  EXPECT_EQ(slot(&ICoreWebView2::add_NewWindowRequested), 44);
  EXPECT_EQ(slot(&ICoreWebView2::add_WebResourceRequested), 55);
  EXPECT_EQ(slot(&ICoreWebView2::AddWebResourceRequestedFilter), 57);
  EXPECT_EQ(slot(&ICoreWebView2Settings::put_IsZoomControlEnabled), 18);
  EXPECT_EQ(slot(&ICoreWebView2NavigationStartingEventArgs::put_Cancel), 8);
  EXPECT_EQ(slot(&ICoreWebView2NewWindowRequestedEventArgs::put_Handled), 6);
  EXPECT_EQ(slot(&ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString), 5);
  EXPECT_EQ(slot(&ICoreWebView2WebResourceRequestedEventArgs::put_Response), 5);
  EXPECT_EQ(slot(&ICoreWebView2WebResourceRequest::get_Uri), 3);
}

TEST(WebView2Declarations, ValuesHaveTheRuntimesSizes) {
  static_assert(sizeof(Color) == 4 && offsetof(Color, A) == 0 && offsetof(Color, B) == 3);
  static_assert(sizeof(EventRegistrationToken) == 8);
  static_assert(sizeof(RECT) == 16 && sizeof(BOOL) == 4 && sizeof(WebResourceContext) == 4);
}

}  // namespace
}  // namespace tovik::webview2

#include "event_args.h"

#include <nlohmann/json.hpp>

namespace tovik::stand_in {
namespace {

// Hands out a new copy each time, so the caller frees it without touching the member it came from.
// A null from task_string is reported as E_OUTOFMEMORY.
HRESULT give(std::string_view text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = task_string(text);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* uri) {
  if (!called("NavigationStartingEventArgs.get_Uri")) return RPC_E_WRONG_THREAD;
  return give(uri_, uri);
}
// The out pointer is not passed on, so the host's variable keeps the value it had.
HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL*) {
  return not_offered("NavigationStartingEventArgs.get_IsUserInitiated");
}
HRESULT NavigationStartingArgs::get_IsRedirected(BOOL*) {
  return not_offered("NavigationStartingEventArgs.get_IsRedirected");
}
HRESULT NavigationStartingArgs::get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) {
  return not_offered("NavigationStartingEventArgs.get_RequestHeaders");
}
HRESULT NavigationStartingArgs::get_Cancel(BOOL* cancel) {
  if (!called("NavigationStartingEventArgs.get_Cancel")) return RPC_E_WRONG_THREAD;
  if (cancel == nullptr) return E_POINTER;
  *cancel = cancel_ ? TRUE : FALSE;
  return S_OK;
}
// The record gets the number as given, while the member keeps only whether it was zero. After
// put_Cancel(5) the record shows 5 and get_Cancel gives TRUE, which is 1. A later
// put_Cancel(FALSE) takes the cancel back.
HRESULT NavigationStartingArgs::put_Cancel(BOOL cancel) {
  if (!called("NavigationStartingEventArgs.put_Cancel " + std::to_string(cancel))) return RPC_E_WRONG_THREAD;
  cancel_ = cancel != FALSE;
  return S_OK;
}

HRESULT NewWindowRequestedArgs::get_Uri(LPWSTR* uri) {
  if (!called("NewWindowRequestedEventArgs.get_Uri")) return RPC_E_WRONG_THREAD;
  return give(uri_, uri);
}
HRESULT NewWindowRequestedArgs::put_NewWindow(ICoreWebView2*) {
  return not_offered("NewWindowRequestedEventArgs.put_NewWindow");
}
HRESULT NewWindowRequestedArgs::get_NewWindow(ICoreWebView2**) {
  return not_offered("NewWindowRequestedEventArgs.get_NewWindow");
}
HRESULT NewWindowRequestedArgs::put_Handled(BOOL handled) {
  if (!called("NewWindowRequestedEventArgs.put_Handled " + std::to_string(handled)))
    return RPC_E_WRONG_THREAD;
  handled_ = handled != FALSE;
  return S_OK;
}

HRESULT WebMessageReceivedArgs::get_Source(LPWSTR* source) {
  if (!called("WebMessageReceivedEventArgs.get_Source")) return RPC_E_WRONG_THREAD;
  return give(source_, source);
}
HRESULT WebMessageReceivedArgs::get_WebMessageAsJson(LPWSTR* json) {
  if (!called("WebMessageReceivedEventArgs.get_WebMessageAsJson")) return RPC_E_WRONG_THREAD;
  return give(json_, json);
}
HRESULT WebMessageReceivedArgs::TryGetWebMessageAsString(LPWSTR* text) {
  if (!called("WebMessageReceivedEventArgs.TryGetWebMessageAsString")) return RPC_E_WRONG_THREAD;
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  // Only a message that is a string has its text.
  const nlohmann::json message = nlohmann::json::parse(json_, nullptr, false);
  // Parsing runs with exceptions off, so invalid JSON gives a discarded value, which is no string
  // and is refused here too. The message "hi", with its quotes, gives hi; {"id":1} gives
  // E_INVALIDARG and leaves a null text.
  if (!message.is_string()) return E_INVALIDARG;
  return give(message.get<std::string>(), text);
}

HRESULT WebResourceRequest::get_Uri(LPWSTR* uri) {
  if (!called("WebResourceRequest.get_Uri")) return RPC_E_WRONG_THREAD;
  return give(uri_, uri);
}
HRESULT WebResourceRequest::put_Uri(LPCWSTR) { return not_offered("WebResourceRequest.put_Uri"); }
HRESULT WebResourceRequest::get_Method(LPWSTR* method) {
  if (!called("WebResourceRequest.get_Method")) return RPC_E_WRONG_THREAD;
  // Fixed, since the request keeps no method of its own.
  return give("GET", method);
}

// Returns the first line whose name matches exactly, letter case included. For "X" in
// "Content-Type: text/html\r\nX: 1", the first newline is at 24, that line does not match, and the
// search goes on at 25, where it finds "1" after the space is dropped.
std::string WebResourceResponse::header(std::string_view name) const {
  // Header lines are separated by newlines, with or without a carriage
  // return before each.
  std::size_t at = 0;
  while (at < headers_.size()) {
    std::size_t end = headers_.find('\n', at);
    // The last line needs no newline. `at` then becomes one more than the size, which ends the
    // loop.
    if (end == std::string::npos) end = headers_.size();
    std::string_view line(headers_.data() + at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    // The npos test has to come first: without it a line with no colon would be compared whole,
    // and colon + 1 would wrap to 0.
    if (colon != std::string_view::npos && line.substr(0, colon) == name) {
      std::string_view value = line.substr(colon + 1);
      while (value.starts_with(' ')) value.remove_prefix(1);
      return std::string(value);
    }
    at = end + 1;
  }
  return {};
}

// The request is made with the event, so repeated get_Request calls give the same object.
WebResourceRequestedArgs::WebResourceRequestedArgs(std::string uri)
    : request_(make_com<WebResourceRequest, WebResourceRequest>(std::move(uri))) {}

HRESULT WebResourceRequestedArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
  if (!called("WebResourceRequestedEventArgs.get_Request")) return RPC_E_WRONG_THREAD;
  if (request == nullptr) return E_POINTER;
  // An interface handed out through a COM out parameter carries a reference, which the caller
  // releases. This one is the host's, apart from the one held here.
  request_->AddRef();
  *request = request_.get();
  return S_OK;
}
HRESULT WebResourceRequestedArgs::get_Response(ICoreWebView2WebResourceResponse** response) {
  if (!called("WebResourceRequestedEventArgs.get_Response")) return RPC_E_WRONG_THREAD;
  if (response == nullptr) return E_POINTER;
  // Until a response has been put there is nothing to add a reference to, and the host gets S_OK
  // with a null pointer.
  if (response_) response_->AddRef();
  *response = response_.get();
  return S_OK;
}
// Calling this again replaces the earlier response.
HRESULT WebResourceRequestedArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
  if (!called("WebResourceRequestedEventArgs.put_Response")) return RPC_E_WRONG_THREAD;
  // Only the environment makes responses, so each is one of the stand-in's.
  response_ = ComRef<WebResourceResponse>::borrow(static_cast<WebResourceResponse*>(response));
  return S_OK;
}

HRESULT ProcessFailedArgs::get_ProcessFailedKind(ProcessFailedKind* kind) {
  if (!called("ProcessFailedEventArgs.get_ProcessFailedKind")) return RPC_E_WRONG_THREAD;
  if (kind == nullptr) return E_POINTER;
  *kind = kind_;
  return S_OK;
}

}  // namespace tovik::stand_in

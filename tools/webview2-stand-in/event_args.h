// The arguments the stand-in hands the host's event handlers, and the web
// resource request and response. Each records the calls the host makes on
// it and keeps what the host set, for the page to read afterwards.
#pragma once

#include "stand_in.h"

namespace tovik::stand_in {

// One navigation the host is asked about. The flag starts false, so the navigation counts as not
// cancelled unless a handler says otherwise, and the last put_Cancel decides.
class NavigationStartingArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationStartingArgs(std::string uri) : uri_(std::move(uri)) {}

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL*) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;

  bool cancelled() const { return cancel_; }

 private:
  std::string uri_;
  bool cancel_ = false;
};

// One request for a new window. The host can only mark it handled: both NewWindow methods are
// refused, so it cannot supply a web view of its own.
class NewWindowRequestedArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowRequestedArgs(std::string uri) : uri_(std::move(uri)) {}

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override;
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;

  bool handled() const { return handled_; }

 private:
  std::string uri_;
  bool handled_ = false;
};

// One web message on its way to the host. Only the JSON form is stored, and the string form is
// worked out from it when TryGetWebMessageAsString is called.
class WebMessageReceivedArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageReceivedArgs(std::string source, std::string json)
      : source_(std::move(source)), json_(std::move(json)) {}

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override;

 private:
  std::string source_;
  // Kept as text and not parsed on the way in, so a message that is not valid JSON can be carried
  // too. get_WebMessageAsJson hands it out unchanged.
  std::string json_;
};

// The request side of a fetch. It cannot be altered by the host, as put_Uri is refused.
class WebResourceRequest final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  explicit WebResourceRequest(std::string uri) : uri_(std::move(uri)) {}

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override;

 private:
  std::string uri_;
};

// Made by the environment for the host; what the page reads of it.
class WebResourceResponse final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  // Takes finished copies: the environment has already converted the headers and read the stream,
  // so nothing here refers to the host's memory.
  WebResourceResponse(int status, std::string headers, std::string body)
      : status_(status), headers_(std::move(headers)), body_(std::move(body)) {}

  int status() const { return status_; }
  // The value of a header, empty when it is not there.
  std::string header(std::string_view name) const;
  const std::string& body() const { return body_; }

 private:
  int status_;
  // The header lines as one block, which header() searches afresh on each call.
  std::string headers_;
  // May hold zero bytes, so its length is size() and not that of a C string.
  std::string body_;
};

// Joins a request, present from construction, with the response the host may put. After the
// handlers have run, response() tells whether there was an answer.
class WebResourceRequestedArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit WebResourceRequestedArgs(std::string uri);

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;

  // Null when the host did not answer.
  const WebResourceResponse* response() const { return response_.get(); }

 private:
  ComRef<WebResourceRequest> request_;
  ComRef<WebResourceResponse> response_;
};

// The kind is set at construction and only read afterwards, since the host has nothing to answer
// to this event.
class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(ProcessFailedKind kind) : kind_(kind) {}

  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) override;

 private:
  ProcessFailedKind kind_;
};

}  // namespace tovik::stand_in

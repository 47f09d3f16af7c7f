// The WinHTTP backend of the HTTPS client: one asynchronous session, whose
// pool keeps connections open between requests (for as long as WinHTTP's
// own idle limit, which no option sets), checking servers against the
// Windows root store. WinHTTP knows no deadline for a whole exchange, so
// a timer thread of the client's own closes a request when its time is up;
// and it takes no notice of the proxy variables, so the project's own
// reading of them picks each request's proxy. Unlike libcurl, WinHTTP (as
// Wine's is seen to) sends no request again when a kept connection dies
// before the answer, so a command goes out once as it is.
#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/http_client.h"
#include "platform/proxy_environment.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace tovik {
namespace {

using Clock = std::chrono::steady_clock;

// Newer SDKs name this option and its value; the values are Windows' own.
// Systems that lack it refuse it, and their TCP defaults apply.
constexpr DWORD option_tcp_keepalive = 152;
constexpr DWORD secure_protocol_tls1_3 = 0x2000;

constexpr std::chrono::milliseconds phase_limit_margin{5000};

// The body of an answer that ends at its head (HttpRequest::
// unread_body_statuses) is still read and dropped when its length is given
// and at most this many bytes, so that WinHTTP puts its connection back in
// the pool; another closes the connection instead.
constexpr DWORD short_body_limit = 64 * 1024;
struct TcpKeepalive {
  ULONG on;
  ULONG idle_ms;
  ULONG interval_ms;
};

class WinHttpClient;
void CALLBACK on_status(HINTERNET handle, DWORD_PTR context, DWORD status, void* info, DWORD info_size);

// One request from send to the closing of its handle. WinHTTP's callbacks
// reach it through the handle's context, which holds one reference until the
// handle is closed; the timer holds another while it waits.
struct Transfer {
  WinHttpClient* client = nullptr;
  HttpRequest request;
  std::function<void(HttpOutcome)> on_done;
  HINTERNET handle = nullptr;
  std::shared_ptr<Transfer>* context = nullptr;
  std::wstring headers;
  std::string body;  // sent
  std::string received;
  std::vector<char> buffer = std::vector<char>(std::size_t{16} * 1024);
  uint16_t status = 0;
  // Answered at the head: the rest of the body is read and dropped. Read by
  // the timer thread too.
  std::atomic<bool> dropping{false};

  std::mutex mutex;
  bool head_done = false;
  bool completed = false;
  bool closing = false;
  bool deadline_passed = false;

  // Hands the outcome to the caller, the first time only.
  void complete(HttpOutcome outcome) {
    {
      std::lock_guard lock(mutex);
      if (completed) return;
      completed = true;
    }
    on_done(std::move(outcome));
  }

  // Closes the request's handle, once; its last callback follows.
  void close() {
    {
      std::lock_guard lock(mutex);
      if (closing) return;
      closing = true;
    }
    WinHttpCloseHandle(handle);
  }

  // What the caller hears of a failure: nothing new once it was answered at
  // the head, whatever becomes of reading the rest of the body.
  HttpOutcome cut_short(HttpFailure failure) const {
    if (dropping) return HttpResponse{status, {}};
    return failure;
  }

  void fail(DWORD code) {
    bool timed_out = code == ERROR_WINHTTP_TIMEOUT;
    bool before_head = false;
    {
      std::lock_guard lock(mutex);
      timed_out = timed_out || deadline_passed;
      before_head = !head_done;
    }
    std::string description =
        timed_out ? "The request timed out" : system_error_text("The request failed", code);
    complete(cut_short(HttpFailure{before_head, timed_out, std::move(description)}));
    close();
  }

  void finish() {
    complete(HttpResponse{status, std::move(received)});
    close();
  }

  // The answer is longer than the client takes: it ends here.
  void refuse_as_too_long() {
    complete(answer_too_long());
    close();
  }

  // Asks for the next piece of the body.
  void read_more() {
    if (!WinHttpReadData(handle, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr)) {
      fail(GetLastError());
    }
  }

  // The total time is up: the caller hears so now, whenever WinHTTP gets
  // round to its own last call.
  void expire() {
    bool before_head = true;
    {
      std::lock_guard lock(mutex);
      deadline_passed = true;
      before_head = !head_done;
    }
    complete(cut_short(HttpFailure{before_head, true, "The request timed out"}));
    close();
  }
};

// Closes each request whose total time is up.
class Deadlines {
 public:
  Deadlines() : thread_([this] { run(); }) {}
  ~Deadlines() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  Deadlines(const Deadlines&) = delete;
  Deadlines& operator=(const Deadlines&) = delete;

  void add(Clock::time_point when, std::weak_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(mutex_);
      waiting_.emplace(when, std::move(transfer));
    }
    changed_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (waiting_.empty()) {
        changed_.wait(lock);
        continue;
      }
      auto first = waiting_.begin();
      if (Clock::now() < first->first) {
        changed_.wait_until(lock, first->first);
        continue;
      }
      std::shared_ptr<Transfer> due = first->second.lock();
      waiting_.erase(first);
      if (!due) continue;
      lock.unlock();
      due->expire();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<Clock::time_point, std::weak_ptr<Transfer>> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

// A session of the client's: its settings, its status callback, its own
// pool of connections. Direct, or through one named proxy (WinHTTP's
// per-request proxy option is not honoured everywhere, Wine's for one).
HINTERNET open_session(const std::wstring& agent, const std::wstring& proxy, DWORD& error) {
  HINTERNET session = proxy.empty()
                          ? WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                        WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC)
                          : WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                                        WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  if (session == nullptr) {
    error = GetLastError();
    return nullptr;
  }
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | secure_protocol_tls1_3;
  if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
    protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;  // systems that know no TLS 1.3 refuse its flag
    WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
  }
  const DWORD wanted = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES;
  if (WinHttpSetStatusCallback(session, on_status, wanted, 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
    error = GetLastError();
    WinHttpCloseHandle(session);
    return nullptr;
  }
  return session;
}

class WinHttpClient final : public HttpClient {
 public:
  WinHttpClient(HttpClientSettings settings, HINTERNET direct)
      : settings_(std::move(settings)), agent_(settings_.user_agent.begin(), settings_.user_agent.end()) {
    sessions_.emplace(std::wstring(), direct);
  }

  ~WinHttpClient() override {
    std::vector<std::shared_ptr<Transfer>> open;
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      for (auto& [transfer, weak] : active_) {
        if (auto alive = weak.lock()) open.push_back(std::move(alive));
      }
    }
    for (auto& transfer : open) transfer->fail(ERROR_WINHTTP_OPERATION_CANCELLED);
    open.clear();
    std::unique_lock lock(mutex_);
    all_closed_.wait(lock, [this] { return active_.empty(); });
    lock.unlock();
    for (auto& [server, connection] : connections_) WinHttpCloseHandle(connection);
    for (auto& [proxy, session] : sessions_) WinHttpCloseHandle(session);
  }

  void send(HttpRequest request, std::function<void(HttpOutcome)> on_done) override {
    if (std::optional<HttpFailure> refused = refused_header_value(request)) {
      on_done(*std::move(refused));
      return;
    }
    auto transfer = std::make_shared<Transfer>();
    transfer->client = this;
    transfer->request = std::move(request);
    transfer->on_done = std::move(on_done);
    if (std::optional<std::string> refused = open_request(*transfer)) {
      transfer->complete(HttpFailure{true, false, *std::move(refused)});
      return;
    }
    {
      std::lock_guard lock(mutex_);
      active_.emplace(transfer.get(), transfer);
    }
    transfer->context = new std::shared_ptr<Transfer>(transfer);
    auto context = reinterpret_cast<DWORD_PTR>(transfer->context);
    WinHttpSetOption(transfer->handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    deadlines_.add(Clock::now() + settings_.total_timeout, transfer);

    const auto body_size = static_cast<DWORD>(transfer->body.size());
    if (!WinHttpSendRequest(transfer->handle, transfer->headers.c_str(), static_cast<DWORD>(-1L),
                            body_size == 0 ? WINHTTP_NO_REQUEST_DATA : transfer->body.data(), body_size,
                            body_size, context)) {
      transfer->fail(GetLastError());
    }
  }

  // The request's handle is closed: nothing more will come for it.
  void forget(Transfer* transfer) {
    std::lock_guard lock(mutex_);
    active_.erase(transfer);
    if (stopping_ && active_.empty()) all_closed_.notify_all();
  }

 private:
  // Makes the request's handle with everything but the sending; the reason
  // when it cannot be made.
  std::optional<std::string> open_request(Transfer& transfer) {
    const HttpRequest& request = transfer.request;
    const std::optional<std::wstring> url = to_wide(request.url);
    if (!url) return "The address is not UTF-8 text";
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url->c_str(), static_cast<DWORD>(url->size()), 0, &parts)) {
      return system_error_text("The address is not valid", GetLastError());
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTPS) return "Only https addresses are allowed";
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    const ProxyChoice proxy = proxy_for(host);
    if (proxy.refused) return proxy.refused;
    HINTERNET connection = connection_to(proxy.server, host, parts.nPort);
    if (connection == nullptr) return system_error_text("Could not prepare the connection", GetLastError());
    const std::wstring method(request.method.begin(), request.method.end());
    transfer.handle =
        WinHttpOpenRequest(connection, method.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (transfer.handle == nullptr) return system_error_text("Could not start a request", GetLastError());

    if (!proxy.user.empty()) {
      WinHttpSetOption(transfer.handle, WINHTTP_OPTION_PROXY_USERNAME,
                       const_cast<wchar_t*>(proxy.user.c_str()), static_cast<DWORD>(proxy.user.size()));
      WinHttpSetOption(transfer.handle, WINHTTP_OPTION_PROXY_PASSWORD,
                       const_cast<wchar_t*>(proxy.password.c_str()),
                       static_cast<DWORD>(proxy.password.size()));
    }
    // The deadline decides: WinHTTP's own limits (one per phase, and one for
    // the wait for the response head) are set a little beyond it, so that
    // they never cut a request short first, which Wine reports as a broken
    // answer rather than a time-out; they only bound how long WinHTTP holds
    // a request that the deadline has closed.
    const auto limit = static_cast<int>((settings_.total_timeout + phase_limit_margin).count());
    WinHttpSetTimeouts(transfer.handle, limit, limit, limit, limit);
    auto head_limit = static_cast<DWORD>(limit);
    WinHttpSetOption(transfer.handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head_limit,
                     sizeof head_limit);
    TcpKeepalive keepalive{1, static_cast<ULONG>(settings_.keepalive_idle.count()) * 1000, 1000};
    WinHttpSetOption(transfer.handle, option_tcp_keepalive, &keepalive, sizeof keepalive);
    // No redirects: an answer is the API's, never another server's.
    DWORD redirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(transfer.handle, WINHTTP_OPTION_DISABLE_FEATURE, &redirects, sizeof redirects);

    for (const auto& [name, value] : request.headers) {
      transfer.headers.append(name.begin(), name.end()).append(L": ").append(value.begin(), value.end());
      transfer.headers.append(L"\r\n");
    }
    transfer.headers.append(L"accept: */*\r\n");
    if (request.method == "POST") transfer.body = request.body.value_or("");
    return std::nullopt;
  }

  // The proxy the environment names for a host: WinHTTP's name of the
  // server ("host:port"; empty to go direct) and its credentials, or why the
  // named proxy cannot be used.
  struct ProxyChoice {
    std::wstring server;
    std::wstring user;
    std::wstring password;
    std::optional<std::string> refused;
  };

  static ProxyChoice refusal(std::string reason) { return {{}, {}, {}, std::move(reason)}; }

  static ProxyChoice proxy_for(const std::wstring& host) {
    const std::optional<std::string> narrow_host = from_wide(host);
    const std::optional<std::string> proxy =
        narrow_host ? proxy_from_environment("https", *narrow_host, process_environment) : std::nullopt;
    if (!proxy) return {};
    const std::optional<ProxyAddress> address = parse_proxy_address(*proxy);
    if (!address) return refusal("The proxy address " + *proxy + " is not valid");
    if (address->scheme != "http") {
      return refusal("A " + address->scheme + " proxy cannot be used; use an http:// proxy");
    }
    std::string name =
        address->host.find(':') != std::string::npos ? "[" + address->host + "]" : address->host;
    name.push_back(':');
    name.append(std::to_string(address->port));
    std::optional<std::wstring> user = to_wide(address->user);
    std::optional<std::wstring> password = to_wide(address->password);
    if (!user || !password) return refusal("The proxy's user name or password is not UTF-8 text");
    return {std::wstring(name.begin(), name.end()), *std::move(user), *std::move(password), std::nullopt};
  }

  // One connection handle per proxy and server for the client's life; each
  // session pools the connections themselves.
  HINTERNET connection_to(const std::wstring& proxy, const std::wstring& host, INTERNET_PORT port) {
    std::lock_guard lock(mutex_);
    auto key = std::make_tuple(proxy, host, port);
    if (auto found = connections_.find(key); found != connections_.end()) return found->second;
    HINTERNET& session = sessions_[proxy];
    if (session == nullptr) {
      DWORD error = 0;
      session = open_session(agent_, proxy, error);
      if (session == nullptr) {
        sessions_.erase(proxy);
        SetLastError(error);
        return nullptr;
      }
    }
    HINTERNET connection = WinHttpConnect(session, host.c_str(), port, 0);
    if (connection != nullptr) connections_.emplace(std::move(key), connection);
    return connection;
  }

  HttpClientSettings settings_;
  std::wstring agent_;
  std::mutex mutex_;
  std::condition_variable all_closed_;
  bool stopping_ = false;
  std::map<std::wstring, HINTERNET> sessions_;  // by proxy server, "" for direct
  std::map<std::tuple<std::wstring, std::wstring, INTERNET_PORT>, HINTERNET> connections_;
  std::map<Transfer*, std::weak_ptr<Transfer>> active_;
  Deadlines deadlines_;
};

// Runs on WinHTTP's own threads; one request's calls never overlap.
void CALLBACK on_status(HINTERNET handle, DWORD_PTR context, DWORD status, void* info, DWORD info_size) {
  (void)info_size;
  if (context == 0) return;
  // WinHTTP hands the context back as the integer it was given.
  auto* holder = reinterpret_cast<std::shared_ptr<Transfer>*>(context);  // NOLINT(performance-no-int-to-ptr)
  // Kept alive until this call returns, even when closing the handle below
  // drops the handle's own reference.
  const std::shared_ptr<Transfer> kept = *holder;
  Transfer& transfer = *kept;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      if (!WinHttpReceiveResponse(handle, nullptr)) transfer.fail(GetLastError());
      break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: {
      DWORD code = 0;
      DWORD size = sizeof code;
      if (!WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
        transfer.fail(GetLastError());
        break;
      }
      transfer.status = static_cast<uint16_t>(code);
      {
        std::lock_guard lock(transfer.mutex);
        transfer.head_done = true;
      }
      // A HEAD answer's empty body is still read to its end: only then does
      // WinHTTP put the connection back in its pool. So is a short body
      // that the caller does not want: whatever of it is at hand is read
      // before the caller hears the answer, the rest afterwards.
      const auto& unread = transfer.request.unread_body_statuses;
      if (std::find(unread.begin(), unread.end(), transfer.status) != unread.end()) {
        DWORD length = 0;
        DWORD length_size = sizeof length;
        const bool short_body =
            WinHttpQueryHeaders(handle, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                WINHTTP_HEADER_NAME_BY_INDEX, &length, &length_size,
                                WINHTTP_NO_HEADER_INDEX) &&
            length <= short_body_limit;
        if (!short_body) {
          transfer.finish();
          break;
        }
        transfer.dropping = true;
        transfer.read_more();
        transfer.complete(HttpResponse{transfer.status, {}});
        break;
      }
      DWORD length = 0;
      DWORD length_size = sizeof length;
      if (WinHttpQueryHeaders(handle, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &length, &length_size, WINHTTP_NO_HEADER_INDEX) &&
          length > max_answer_bytes) {
        transfer.refuse_as_too_long();
        break;
      }
      transfer.read_more();
      break;
    }
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      if (info_size == 0) {
        transfer.finish();
        break;
      }
      // A body being dropped is no longer than its given length.
      if (!transfer.dropping) {
        if (transfer.received.size() + info_size > max_answer_bytes) {
          transfer.refuse_as_too_long();
          break;
        }
        transfer.received.append(static_cast<const char*>(info), info_size);
      }
      transfer.read_more();
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      transfer.fail(static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError);
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
      // The last call for this request: whatever has not answered yet was
      // cut short by the deadline or by the client's end.
      bool timed_out = false;
      bool before_head = true;
      {
        std::lock_guard lock(transfer.mutex);
        timed_out = transfer.deadline_passed;
        before_head = !transfer.head_done;
      }
      transfer.complete(transfer.cut_short(HttpFailure{
          before_head, timed_out, timed_out ? "The request timed out" : "The request was cancelled"}));
      delete holder;
      transfer.client->forget(&transfer);
      break;
    }
    default:
      break;
  }
}

}  // namespace

Result<std::unique_ptr<HttpClient>> make_http_client(HttpClientSettings settings) {
  if (!settings.ca_file.empty()) {
    return CommandError{"network", std::nullopt,
                        "A CA file cannot be used here: Windows checks servers against its own root store"};
  }
  const std::wstring agent(settings.user_agent.begin(), settings.user_agent.end());
  DWORD error = 0;
  HINTERNET direct = open_session(agent, {}, error);
  if (direct == nullptr) {
    return CommandError{"network", std::nullopt, system_error_text("WinHTTP could not start", error)};
  }
  return std::unique_ptr<HttpClient>(std::make_unique<WinHttpClient>(std::move(settings), direct));
}

}  // namespace tovik

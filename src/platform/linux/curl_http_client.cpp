// The libcurl backend: one multi handle driven by one dedicated I/O thread,
// so that every request shares its connection pool without curl's
// cross-thread share interface.
#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/http_client.h"
#include "platform/linux/openssl_init.h"

namespace tovik {
namespace {

// The body of an answer that ends at its head (HttpRequest::
// unread_body_statuses) is still read and dropped when its length is given
// and at most this many bytes, so that its connection stays open for the
// next request; another closes the connection instead.
constexpr curl_off_t short_body_limit = 64 * 1024;

struct Transfer {
  HttpRequest request;
  std::function<void(HttpOutcome)> on_done;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::string body;
  bool head_done = false;
  bool completed = false;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    curl_slist_free_all(header_list);
    if (easy != nullptr) curl_easy_cleanup(easy);
  }

  void complete(HttpOutcome outcome) {
    if (completed) return;
    completed = true;
    on_done(std::move(outcome));
  }

  HttpFailure failure(CURLcode code) const {
    long os_error = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error);
    bool timed_out = code == CURLE_OPERATION_TIMEDOUT || os_error == ETIMEDOUT;
    std::string description = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
    return HttpFailure{!head_done, timed_out, std::move(description)};
  }
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t length = size * count;
  bool end_of_head = (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
  if (!end_of_head) return length;
  long status = 0;
  curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return length;  // an interim 1xx head; the real one follows
  transfer->head_done = true;
  const auto& unread = transfer->request.unread_body_statuses;
  if (std::find(unread.begin(), unread.end(), status) != unread.end()) {
    // The I/O thread starts no other request before this round of reading
    // ends, so a body that came with the head is read to its end, and the
    // connection is back in the pool, before a request the caller sends on
    // this answer goes out.
    transfer->complete(HttpResponse{static_cast<uint16_t>(status), {}});
    curl_off_t given = -1;
    curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &given);
    if (given < 0 || given > short_body_limit) return 0;  // aborts the transfer, and closes its connection
  }
  return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  // Answered at the head: the rest, no longer than its given length, is dropped.
  if (!transfer->completed) transfer->body.append(data, size * count);
  return size * count;
}

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient(HttpClientSettings settings, CURLM* multi) : settings_(std::move(settings)), multi_(multi) {
    io_thread_ = std::thread([this] { run(); });
  }

  ~CurlHttpClient() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    io_thread_.join();
    curl_multi_cleanup(multi_);
  }

  void send(HttpRequest request, std::function<void(HttpOutcome)> on_done) override {
    if (std::optional<HttpFailure> refused = refused_header_value(request)) {
      on_done(*std::move(refused));
      return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->on_done = std::move(on_done);
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
  }

 private:
  void configure(Transfer& t) {
    CURL* easy = t.easy;
    const HttpRequest& r = t.request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.total_timeout.count()));
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(settings_.idle_lifetime.count()));
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, static_cast<long>(settings_.keepalive_idle.count()));
    if (!settings_.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.ca_file.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);

    if (r.method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (r.method == "POST") {
      const std::string& body = r.body ? *r.body : std::string();
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method == "GET" ? nullptr : r.method.c_str());
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    // "name;" is curl's way to send a header with an empty value.
    for (const auto& [name, value] : r.headers) {
      std::string line = name;
      line.append(value.empty() ? ";" : ": ").append(value);
      t.header_list = curl_slist_append(t.header_list, line.c_str());
    }
    t.header_list = curl_slist_append(t.header_list, ("user-agent: " + settings_.user_agent).c_str());
    t.header_list = curl_slist_append(t.header_list, "accept: */*");
    t.header_list = curl_slist_append(t.header_list, "Expect:");  // never wait for 100-continue
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.header_list);
  }

  void start(std::unique_ptr<Transfer> transfer) {
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
      transfer->complete(HttpFailure{true, false, "Could not start a request"});
      return;
    }
    configure(*transfer);
    if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
      transfer->complete(HttpFailure{true, false, "Could not start a request"});
      return;
    }
    CURL* easy = transfer->easy;
    active_.emplace(easy, std::move(transfer));
  }

  void finish(CURL* easy, CURLcode code) {
    auto node = active_.extract(easy);
    std::unique_ptr<Transfer> transfer = std::move(node.mapped());
    curl_multi_remove_handle(multi_, easy);
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      transfer->complete(HttpResponse{static_cast<uint16_t>(status), std::move(transfer->body)});
    } else {
      transfer->complete(transfer->failure(code));
    }
  }

  void run() {
    while (true) {
      std::deque<std::unique_ptr<Transfer>> arrived;
      bool stopping = false;
      {
        std::lock_guard lock(mutex_);
        arrived.swap(incoming_);
        stopping = stopping_;
      }
      if (stopping) {
        shut_down(std::move(arrived));
        return;
      }
      for (auto& transfer : arrived) start(std::move(transfer));
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void shut_down(std::deque<std::unique_ptr<Transfer>> never_started) {
    for (auto& transfer : never_started) transfer->complete(HttpFailure{true, false, "HTTP client closed"});
    for (auto& [easy, transfer] : active_) {
      curl_multi_remove_handle(multi_, easy);
      transfer->complete(HttpFailure{!transfer->head_done, false, "HTTP client closed"});
    }
    active_.clear();
  }

  HttpClientSettings settings_;
  CURLM* multi_;
  std::mutex mutex_;
  std::deque<std::unique_ptr<Transfer>> incoming_;
  bool stopping_ = false;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;  // touched by the I/O thread only
  std::thread io_thread_;
};

}  // namespace

Result<std::unique_ptr<HttpClient>> make_http_client(HttpClientSettings settings) {
  static const CURLcode global = [] {
    init_openssl_without_exit_handler();
    return curl_global_init(CURL_GLOBAL_DEFAULT);
  }();
  if (global != CURLE_OK) return CommandError{"network", std::nullopt, curl_easy_strerror(global)};
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) return CommandError{"network", std::nullopt, "curl_multi_init failed"};
  return std::unique_ptr<HttpClient>(std::make_unique<CurlHttpClient>(std::move(settings), multi));
}

}  // namespace tovik

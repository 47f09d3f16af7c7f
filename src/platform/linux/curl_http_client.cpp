// The libcurl backend: one multi handle for every request, so that all of
// them share its pool of connections, and one I/O thread that waits on its
// sockets and timeouts through epoll. Every call into curl is made under one
// mutex; epoll lets any thread add a socket to what the I/O thread waits
// for without waking it.
//
// A request is sent at once on the calling thread when an idle connection
// can take it: that saves handing it to the I/O thread and waiting for that
// thread to wake. The calling thread never opens a connection, though:
// loading the certificate store (tens of milliseconds the first time) and
// the handshake would hold it up, and for the page's requests it is the UI
// thread. A request that needs a new connection is handed to the I/O thread.
// Answers are handed over on the I/O thread, outside the mutex.
//
// A POST goes out on one connection at most. libcurl sends a request again
// on a new connection when a reused one dies before the answer; for a
// command the server may already have carried out, that would run it twice.
// So its body is handed to curl through a callback, once: a resend asks for
// it again (a rewind, or a read past its end), and that is refused.
#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/http_client.h"
#include "platform/linux/openssl_init.h"

namespace tovik {
namespace {

// The body of an answer that ends at its head (HttpRequest::
// unread_body_statuses) is still read and dropped when its length is given
// and at most this many bytes, so that its connection stays open for the
// next request; another closes the connection instead.
constexpr curl_off_t short_body_limit = curl_off_t{64} * 1024;

class CurlHttpClient;

struct Transfer {
  CurlHttpClient* client = nullptr;
  HttpRequest request;
  std::function<void(HttpOutcome)> on_done;  // empty once answered
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::string body;
  std::size_t body_handed_out = 0;  // bytes of a POST's body given to curl
  bool head_done = false;
  bool too_long = false;        // the answer's body passed max_answer_bytes
  bool resend_refused = false;  // curl asked for a POST's body a second time
  // Its last attempt to open a connection was refused on a calling thread:
  // the I/O thread starts it afresh, unless its body had gone out before.
  bool needs_connection = false;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    curl_slist_free_all(header_list);
    if (easy != nullptr) curl_easy_cleanup(easy);
  }

  HttpFailure failure(CURLcode code) const {
    if (too_long) return answer_too_long();
    if (resend_refused) {
      return HttpFailure{true, false,
                         "The connection ended before the answer; the request was not sent again"};
    }
    long os_error = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error);
    bool timed_out = code == CURLE_OPERATION_TIMEDOUT || os_error == ETIMEDOUT;
    std::string description = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
    return HttpFailure{!head_done, timed_out, std::move(description)};
  }
};

// An outcome waiting to be handed to its caller.
struct Answer {
  std::function<void(HttpOutcome)> on_done;
  HttpOutcome outcome;
};

// What a turn of work leaves to be done outside the mutex: the answers to
// hand over, then the finished transfers to free.
struct Handover {
  std::vector<Answer> answers;
  std::vector<std::unique_ptr<Transfer>> finished;

  void deliver() {
    for (Answer& a : answers) a.on_done(std::move(a.outcome));
    answers.clear();
    finished.clear();
  }
};

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient(HttpClientSettings settings, CURLM* multi, int epoll, int wake, int timer)
      : settings_(std::move(settings)), multi_(multi), epoll_(epoll), wake_(wake), timer_(timer) {
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, on_socket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, on_timer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    io_thread_ = std::thread([this] { run(); });
  }

  ~CurlHttpClient() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    io_thread_.join();
    curl_multi_cleanup(multi_);
    close(timer_);
    close(wake_);
    close(epoll_);
  }

  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void send(HttpRequest request, std::function<void(HttpOutcome)> on_done) override {
    if (std::optional<HttpFailure> refused = refused_header_value(request)) {
      on_done(*std::move(refused));
      return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->client = this;
    transfer->request = std::move(request);
    transfer->on_done = std::move(on_done);
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
      return transfer->on_done(HttpFailure{true, false, "Could not start a request"});
    }
    configure(*transfer);
    bool handed_over = false;
    std::vector<std::unique_ptr<Transfer>> freed_outside_the_mutex;
    {
      std::unique_lock lock(mutex_);
      if (stopping_) {
        lock.unlock();
        return transfer->on_done(HttpFailure{true, false, "HTTP client closed"});
      }
      sending_here_ = true;
      start(std::move(transfer));
      collect_finished();
      sending_here_ = false;
      arm_timer();
      // Answers go out on the I/O thread; what finished here is freed here.
      handed_over = !answers_.empty() || !incoming_.empty();
      freed_outside_the_mutex = std::exchange(finished_, {});
    }
    if (handed_over) wake();
  }

 private:
  // Builds the request's options; touches only its own handle.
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
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, open_socket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &t);

    if (r.method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (r.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(r.body.value_or("").size()));
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, read_body);
      curl_easy_setopt(easy, CURLOPT_READDATA, &t);
      curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, rewind_body);
      curl_easy_setopt(easy, CURLOPT_SEEKDATA, &t);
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

  // The caller hears the outcome once, on the I/O thread; the transfer
  // itself may go on (to drop the rest of a body).
  void answer(Transfer& t, HttpOutcome outcome) {
    if (!t.on_done) return;
    answers_.push_back(Answer{std::exchange(t.on_done, nullptr), std::move(outcome)});
  }

  // Under the mutex: adds the transfer to the multi handle and lets curl
  // take it as far as it can at once (a request on an idle connection goes
  // out now).
  void start(std::unique_ptr<Transfer> transfer) {
    if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
      answer(*transfer, HttpFailure{true, false, "Could not start a request"});
      return;
    }
    CURL* easy = transfer->easy;
    active_.emplace(easy, std::move(transfer));
    int running = 0;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
  }

  // Under the mutex: every transfer curl has finished is answered, or,
  // when it was sent on a calling thread and needs a new connection,
  // handed to the I/O thread to start afresh.
  void collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode code = message->data.result;
      auto node = active_.extract(easy);
      std::unique_ptr<Transfer> transfer = std::move(node.mapped());
      curl_multi_remove_handle(multi_, easy);
      if (transfer->needs_connection && code != CURLE_OK) {
        if (transfer->body_handed_out == 0) {
          transfer->needs_connection = false;
          transfer->error[0] = '\0';
          incoming_.push_back(std::move(transfer));
          continue;
        }
        transfer->resend_refused = true;  // its body went out on a connection that died
      }
      if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        answer(*transfer, HttpResponse{static_cast<uint16_t>(status), std::move(transfer->body)});
      } else {
        answer(*transfer, transfer->failure(code));
      }
      finished_.push_back(std::move(transfer));
    }
  }

  Handover take_handover() { return Handover{std::exchange(answers_, {}), std::exchange(finished_, {})}; }

  // Under the mutex: sets the timer to curl's latest wish. When curl wants
  // no timeout (a request just finished), the timer is left as it was: a
  // late expiry only costs curl a look at its timeouts, while disarming it
  // would cost a system call on every answer's path.
  void arm_timer() {
    if (!timer_changed_) return;
    timer_changed_ = false;
    if (timer_ms_ < 0) return;
    itimerspec when{};
    if (timer_ms_ == 0) {
      when.it_value.tv_nsec = 1;  // at once; all zeros would disarm it
    } else {
      when.it_value.tv_sec = timer_ms_ / 1000;
      when.it_value.tv_nsec = (timer_ms_ % 1000) * 1000000;
    }
    timerfd_settime(timer_, 0, &when, nullptr);
  }

  void wake() const {
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
  }

  void run() {
    std::vector<epoll_event> ready(16);
    for (;;) {
      int count = epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()), -1);
      if (count < 0) count = 0;  // EINTR
      Handover handover;
      bool stopping = false;
      {
        std::lock_guard lock(mutex_);
        int running = 0;
        for (int i = 0; i < count; ++i) {
          const int fd = ready[static_cast<std::size_t>(i)].data.fd;
          uint64_t expirations = 0;
          if (fd == wake_ || fd == timer_) {
            (void)!read(fd, &expirations, sizeof expirations);
            if (fd == timer_) curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
            continue;
          }
          const uint32_t events = ready[static_cast<std::size_t>(i)].events;
          int what = 0;
          if ((events & EPOLLIN) != 0) what |= CURL_CSELECT_IN;
          if ((events & EPOLLOUT) != 0) what |= CURL_CSELECT_OUT;
          if ((events & (EPOLLERR | EPOLLHUP)) != 0) what |= CURL_CSELECT_ERR;
          curl_multi_socket_action(multi_, fd, what, &running);
        }
        stopping = stopping_;
        if (stopping) {
          shut_down();
        } else {
          // Handed over, or found to need a connection; started anew here.
          while (!incoming_.empty()) {
            std::unique_ptr<Transfer> transfer = std::move(incoming_.front());
            incoming_.pop_front();
            start(std::move(transfer));
          }
          collect_finished();
          // Transfers sent back to the I/O thread while it started others.
          if (!incoming_.empty()) wake();
        }
        // Costs no system call when the turn only finished transfers, and
        // spares taking the mutex again after the answers, when the caller
        // they woke may be sending its next request.
        arm_timer();
        handover = take_handover();
      }
      handover.deliver();
      if (stopping) return;
    }
  }

  // Under the mutex, once: fails what is still open.
  void shut_down() {
    for (auto& transfer : incoming_) answer(*transfer, HttpFailure{true, false, "HTTP client closed"});
    incoming_.clear();
    for (auto& [easy, transfer] : active_) {
      curl_multi_remove_handle(multi_, easy);
      answer(*transfer, HttpFailure{!transfer->head_done, false, "HTTP client closed"});
    }
    active_.clear();
  }

  // curl's callbacks; each runs inside a call into curl, so under the mutex.

  static int on_socket(CURL*, curl_socket_t socket, int what, void* data, void*) {
    auto* self = static_cast<CurlHttpClient*>(data);
    if (what == CURL_POLL_REMOVE) {
      epoll_ctl(self->epoll_, EPOLL_CTL_DEL, socket, nullptr);
      return 0;
    }
    epoll_event event{};
    event.data.fd = socket;
    if ((what & CURL_POLL_IN) != 0) event.events |= EPOLLIN;
    if ((what & CURL_POLL_OUT) != 0) event.events |= EPOLLOUT;
    // A socket is removed when its transfer ends, so a request on a kept
    // connection finds it unwatched: adding comes first.
    if (epoll_ctl(self->epoll_, EPOLL_CTL_ADD, socket, &event) != 0 && errno == EEXIST) {
      epoll_ctl(self->epoll_, EPOLL_CTL_MOD, socket, &event);
    }
    return 0;
  }

  static int on_timer(CURLM*, long timeout_ms, void* data) {
    auto* self = static_cast<CurlHttpClient*>(data);
    self->timer_ms_ = timeout_ms;
    self->timer_changed_ = true;
    return 0;
  }

  // Refused on a calling thread: the transfer then goes to the I/O thread.
  static curl_socket_t open_socket(void* data, curlsocktype, curl_sockaddr* address) {
    auto* transfer = static_cast<Transfer*>(data);
    transfer->needs_connection = transfer->client->sending_here_;
    if (transfer->needs_connection) return CURL_SOCKET_BAD;
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }

  static size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t length = size * count;
    bool end_of_head =
        (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
    if (!end_of_head) return length;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return length;  // an interim 1xx head; the real one follows
    t->head_done = true;
    curl_off_t length_given = -1;
    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length_given);
    const auto& unread = t->request.unread_body_statuses;
    if (std::find(unread.begin(), unread.end(), status) != unread.end()) {
      t->client->answer(*t, HttpResponse{static_cast<uint16_t>(status), {}});
      if (length_given < 0 || length_given > short_body_limit) return 0;  // closes the connection
      return length;
    }
    t->too_long = length_given > static_cast<curl_off_t>(max_answer_bytes);
    return t->too_long ? 0 : length;  // ends the transfer
  }

  static size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Answered at the head: the rest, no longer than its given length, is dropped.
    if (!t->on_done) return length;
    t->too_long = t->body.size() + length > max_answer_bytes;
    if (t->too_long) return 0;  // ends the transfer
    t->body.append(data, length);
    return length;
  }

  // A POST's body, given out once. curl asks for more than its length only
  // to send it again.
  static size_t read_body(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view body = t->request.body ? std::string_view(*t->request.body) : std::string_view();
    if (t->body_handed_out == body.size()) {
      t->resend_refused = true;
      return CURL_READFUNC_ABORT;
    }
    const size_t length = std::min(size * count, body.size() - t->body_handed_out);
    std::copy_n(body.data() + t->body_handed_out, length, buffer);
    t->body_handed_out += length;
    return length;
  }

  // curl rewinds the body only to send it again; before any of it was given
  // out there is nothing to rewind.
  static int rewind_body(void* user, curl_off_t offset, int origin) {
    auto* t = static_cast<Transfer*>(user);
    if (offset == 0 && origin == SEEK_SET && t->body_handed_out == 0) return CURL_SEEKFUNC_OK;
    t->resend_refused = true;
    return CURL_SEEKFUNC_FAIL;
  }

  HttpClientSettings settings_;
  CURLM* multi_;
  int epoll_;
  int wake_;   // an eventfd: work for the I/O thread
  int timer_;  // a timerfd: curl's next timeout
  std::mutex mutex_;
  // Guarded by mutex_:
  std::deque<std::unique_ptr<Transfer>> incoming_;  // for the I/O thread to start
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;
  std::vector<Answer> answers_;
  std::vector<std::unique_ptr<Transfer>> finished_;
  long timer_ms_ = -1;
  bool timer_changed_ = false;
  bool sending_here_ = false;  // curl runs on a calling thread just now
  bool stopping_ = false;
  std::thread io_thread_;
};

}  // namespace

Result<std::unique_ptr<HttpClient>> make_http_client(HttpClientSettings settings) {
  static const CURLcode global = [] {
    init_openssl_without_exit_handler();
    return curl_global_init(CURL_GLOBAL_DEFAULT);
  }();
  if (global != CURLE_OK) return CommandError{"network", std::nullopt, curl_easy_strerror(global)};
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  CURLM* multi = curl_multi_init();
  bool watched = epoll >= 0 && wake >= 0 && timer >= 0;
  for (int fd : {wake, timer}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    watched = watched && epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
  }
  if (multi == nullptr || !watched) {
    for (int fd : {epoll, wake, timer}) {
      if (fd >= 0) close(fd);
    }
    if (multi != nullptr) curl_multi_cleanup(multi);
    return CommandError{"network", std::nullopt, "Could not set up the HTTPS client"};
  }
  return std::unique_ptr<HttpClient>(
      std::make_unique<CurlHttpClient>(std::move(settings), multi, epoll, wake, timer));
}

}  // namespace tovik

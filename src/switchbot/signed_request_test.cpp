#include "switchbot/signed_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#endif

#include "switchbot/cloud_client.h"
#include "switchbot/send_signed.h"
#include "switchbot/test_cloud.h"

namespace tovik {
namespace {

using nlohmann::json;

class SignedRequest : public ::testing::Test {
 protected:
  void SetUp() override { cloud().reset(); }
  static SubstituteCloud& cloud() { return test_cloud(); }
};

void expect_error(const Result<json>& got, const CommandError& expected, const std::string& what) {
  ASSERT_FALSE(got.ok()) << what << " gave " << got.value();
  EXPECT_EQ(got.error(), expected) << what;
}

TEST_F(SignedRequest, FiveShapesAreSignedSentAndAnswered) {
  struct Case {
    ApiRequest request;
    const char* sent_path;
    const char* sent_body;
    json expected;
  } cases[] = {
      {api("GET", "/devices"), "/v1.1/devices", "", nullptr},
      {api("GET", "/scenes", json{{"ignored", true}}), "/v1.1/scenes", "", nullptr},
      {api("GET", "/devices/C0FFEE000004/status"), "/v1.1/devices/C0FFEE000004/status", "", nullptr},
      {api("POST", "/devices/C0FFEE000001/commands",
           json{{"parameter", "default"}, {"commandType", "command"}, {"command", "turnOn"}}),
       "/v1.1/devices/C0FFEE000001/commands",
       R"({"command":"turnOn","commandType":"command","parameter":"default"})", json::object()},
      {api("POST", "/scenes/SCENE-0001/execute"), "/v1.1/scenes/SCENE-0001/execute", "{}", json::object()},
  };
  std::size_t sent = 0;
  for (auto& c : cases) {
    std::string what = c.request.method + " " + c.request.path;
    Result<json> got = await(signed_request(c.request));
    ASSERT_TRUE(got.ok()) << what << ": " << got.error().message;
    if (!c.expected.is_null()) {
      EXPECT_EQ(got.value(), c.expected) << what;
    }
    std::vector<ReceivedRequest> seen = cloud().requests();
    ASSERT_EQ(seen.size(), ++sent) << what;
    EXPECT_EQ(seen.back().method, c.request.method);
    EXPECT_EQ(seen.back().path, c.sent_path);
    EXPECT_EQ(seen.back().body, c.sent_body) << what;
  }
  Result<json> devices = await(signed_request(api("GET", "/devices")));
  ASSERT_TRUE(devices.ok());
  EXPECT_EQ(devices.value().at("deviceList").at(0).at("deviceId"), "C0FFEE000001");
  Result<json> status = await(signed_request(api("GET", "/devices/C0FFEE000001/status")));
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value().at("power"), "on") << "the turnOn command reached the cloud";
}

TEST_F(SignedRequest, HeadersGoInOrderInLowerCase) {
  ASSERT_TRUE(await(signed_request(api("POST", "/scenes/SCENE-0002/execute"))).ok());
  ReceivedRequest seen = cloud().requests().at(0);
  std::vector<std::string> names;
  for (const auto& [name, value] : seen.headers) {
    if (name == "authorization" || name == "sign" || name == "t" || name == "nonce" ||
        name == "content-type") {
      names.push_back(name);
    }
    if (name != "authorization") {
      EXPECT_NE(value, cloud().token());
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"authorization", "sign", "t", "nonce", "content-type"}))
      << "each once, in this order, in lower case";
  EXPECT_EQ(seen.header("authorization"), cloud().token());
  EXPECT_EQ(seen.header("content-type"), "application/json; charset=utf8");
  EXPECT_EQ(seen.header("user-agent"), "Tovik/0.2.0");
  EXPECT_EQ(seen.header("accept"), "*/*");
  EXPECT_EQ(seen.header("content-length"), "2");
  EXPECT_FALSE(seen.header("expect"));
  std::string sign = seen.header("sign").value_or("");
  EXPECT_EQ(sign.size(), 44u);
  EXPECT_EQ(sign.back(), '=');
  EXPECT_TRUE(std::regex_match(seen.header("t").value_or(""), std::regex("[1-9][0-9]{12}")));
  EXPECT_TRUE(
      std::regex_match(seen.header("nonce").value_or(""),
                       std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
}

TEST_F(SignedRequest, LeadingSlashesStayInTheUrl) {
  (void)await(signed_request(api("GET", "//devices")));
  EXPECT_EQ(cloud().requests().at(0).path, "/v1.1//devices");
}

TEST_F(SignedRequest, RefusalIsReadyAtOnceAndSendsNothing) {
  for (const char* path : {"devices", "/devices/", "/devices/x/commands", "/devices/%2e/status"}) {
    std::future<Result<JsonText>> future = signed_request(api("GET", path));
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready) << path;
    expect_error(as_json(future.get()),
                 {"invalid_request", std::nullopt, std::string("GET ") + path + " is not allowed"}, path);
  }
  EXPECT_TRUE(cloud().requests().empty());
}

TEST_F(SignedRequest, AnswersMapToBodyOrError) {
  const std::string unauthorized =
      "Token or secret was rejected (or the daily limit of 10,000 calls was reached)";
  struct Case {
    const char* what;
    CloudBehaviour behaviour;
    std::variant<json, CommandError> expected;
  } cases[] = {
      {"500 with code 190",
       CloudBehaviour::envelope(500, {{"statusCode", 190}, {"message", "device internal error"}}),
       CommandError{"api", 190, "device internal error"}},
      {"100 without body", CloudBehaviour::envelope(200, {{"statusCode", 100}, {"message", "success"}}),
       json(nullptr)},
      {"invalid UTF-8",
       CloudBehaviour::raw(200,
                           "{\"statusCode\":100,\"body\":\"a\xFF"
                           "b\"}"),
       json("a\xEF\xBF\xBD"
            "b")},
      {"HTML page", CloudBehaviour::raw(502, "<html>Bad Gateway</html>"),
       CommandError{"bad_response", std::nullopt, "HTTP 502: unexpected response from SwitchBot"}},
      {"empty body", CloudBehaviour::raw(200, ""),
       CommandError{"bad_response", std::nullopt, "HTTP 200: unexpected response from SwitchBot"}},
      {"429", CloudBehaviour::envelope(429, {{"message", "slow down"}}),
       CommandError{"rate_limited", std::nullopt, "Too many requests"}},
      // A body that never ends: reading it would run into the deadline.
      {"429, body unread", CloudBehaviour::stall_in_body(429),
       CommandError{"rate_limited", std::nullopt, "Too many requests"}},
      {"401, body unread", CloudBehaviour::stall_in_body(401),
       CommandError{"unauthorized", std::nullopt, unauthorized}},
  };
  for (auto& c : cases) {
    cloud().queue(c.behaviour);
    Result<json> got = await(signed_request(api("GET", "/devices")));
    if (const auto* value = std::get_if<json>(&c.expected)) {
      ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().message;
      EXPECT_EQ(got.value(), *value) << c.what;
    } else {
      expect_error(got, std::get<CommandError>(c.expected), c.what);
    }
  }
}

// A 401 or 429 is answered at its head, and its short body is still read to
// the end, so that the next request finds the connection open.
TEST_F(SignedRequest, RefusedRequestsKeepTheirConnection) {
  for (int status : {429, 401}) {
    cloud().reset();
    cloud().queue(CloudBehaviour::envelope(status, {{"message", "refused"}}));
    EXPECT_FALSE(await(signed_request(api("GET", "/devices"))).ok()) << status;
    EXPECT_TRUE(await(signed_request(api("GET", "/devices"))).ok()) << status;
    EXPECT_EQ(cloud().tls_connections(), 1) << "HTTP " << status << " closed its connection";
  }
}

TEST_F(SignedRequest, DroppedConnectionIsANetworkError) {
  cloud().queue(CloudBehaviour::drop_connection());
  Result<json> got = await(signed_request(api("GET", "/devices")));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind, "network");
  EXPECT_FALSE(got.error().message.empty());
}

// Opens that many connections at once, which then wait in the client's pool.
void pool_connections(int count) {
  std::vector<std::future<void>> warm_ups;
  for (int i = 0; i < count; ++i) warm_ups.push_back(warm_up_connection());
  for (std::future<void>& warm_up : warm_ups) await(std::move(warm_up));
}

std::ptrdiff_t arrivals(const std::string& path) {
  std::vector<ReceivedRequest> seen = test_cloud().requests();
  return std::count_if(seen.begin(), seen.end(), [&](const ReceivedRequest& r) { return r.path == path; });
}

// A command or a scene whose connection dies after the cloud has read it
// may have been carried out: it is never sent again, on another pooled
// connection or a new one, and fails as a network error. Two connections
// wait in the pool, both of which the cloud drops.
TEST_F(SignedRequest, APostWhoseConnectionDiesIsSentOnce) {
  const json turn_on = {{"command", "turnOn"}, {"parameter", "default"}, {"commandType", "command"}};
  struct Case {
    ApiRequest request;
    std::string path;
  } cases[] = {
      {api("POST", "/devices/01-202401010000-00000001/commands", turn_on),
       "/v1.1/devices/01-202401010000-00000001/commands"},
      {api("POST", "/scenes/SCENE-0001/execute"), "/v1.1/scenes/SCENE-0001/execute"},
  };
  for (auto& c : cases) {
    cloud().reset();
    pool_connections(2);
    for (int time = 0; time < 2; ++time)
      cloud().queue(CloudBehaviour::drop_used_connection().for_path(c.path));
    Result<json> got = await(signed_request(c.request));
    ASSERT_FALSE(got.ok()) << c.path;
    EXPECT_EQ(got.error().kind, "network") << c.path << ": " << got.error().message;
    EXPECT_EQ(arrivals(c.path), 1) << c.path;
  }
}

// A GET changes nothing, so libcurl may send it again on a new connection
// when the pooled one it took dies unanswered.
TEST_F(SignedRequest, AGetWhoseConnectionDiesIsSentAgain) {
#ifdef _WIN32
  GTEST_SKIP() << "WinHTTP sends no request again: a GET fails like a command";
#endif
  pool_connections(1);
  cloud().queue(CloudBehaviour::drop_used_connection().for_path("/v1.1/scenes"));
  Result<json> got = await(signed_request(api("GET", "/scenes")));
  EXPECT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(arrivals("/v1.1/scenes"), 2);
}

const CommandError too_long{"bad_response", std::nullopt, "The answer is longer than 4 MiB"};

// Fails unless the answer was refused as too long; never prints the answer.
void expect_too_long(Result<JsonText> got, const char* what) {
  ASSERT_FALSE(got.ok()) << what << " was read whole";
  EXPECT_EQ(got.error(), too_long) << what << " gave " << got.error().kind << ": " << got.error().message;
}

// An answer is read whole up to the limit, which is far above anything
// SwitchBot sends; one byte more is a bad answer.
TEST_F(SignedRequest, AnAnswerIsReadUpToTheLimit) {
  cloud().queue(CloudBehaviour::long_body(max_answer_bytes));
  Result<JsonText> whole = await<Result<JsonText>>(signed_request(api("GET", "/devices")));
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  // All but the envelope's start and end, which leave the body text's quotes.
  EXPECT_EQ(whole.value().text.size(), max_answer_bytes - 46);
  cloud().queue(CloudBehaviour::long_body(max_answer_bytes + 1));
  expect_too_long(await<Result<JsonText>>(signed_request(api("GET", "/devices"))), "one byte more");
}

// The most memory the process has held at once.
std::size_t peak_memory_bytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
#else
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
#endif
}

// A huge answer, or one that never ends, is cut off as soon as it passes the
// limit, long before the deadline, and the request never holds much more
// than the limit: the body grows by doubling, and AddressSanitizer keeps
// the memory it left a while, so 8 times the limit bounds it (reading such
// an answer whole took hundreds of times the limit).
TEST_F(SignedRequest, AHugeOrEndlessAnswerIsCutOffAtTheLimit) {
  ASSERT_TRUE(await(signed_request(api("GET", "/scenes"))).ok());  // the client and its connection
  const std::size_t before = peak_memory_bytes();
  const std::pair<const char*, CloudBehaviour> cases[] = {
      {"64 MiB", CloudBehaviour::long_body(16 * max_answer_bytes)},
      {"endless", CloudBehaviour::endless_body()},
  };
  for (const auto& [what, behaviour] : cases) {
    cloud().queue(behaviour);
    expect_too_long(await<Result<JsonText>>(signed_request(api("GET", "/devices"))), what);
  }
  EXPECT_LT(peak_memory_bytes() - before, 8 * max_answer_bytes);
}

TEST_F(SignedRequest, CloudChecksTheSignature) {
  ApiRequest wrong = api("GET", "/devices");
  wrong.credentials.secret = "not-the-secret";
  expect_error(await(signed_request(wrong)),
               {"unauthorized", std::nullopt,
                "Token or secret was rejected (or the daily limit of 10,000 calls was reached)"},
               "wrong secret");

  // Secrets of 64 bytes or fewer are used as the key directly, longer ones
  // hashed first; a token may hold every visible ASCII character.
  std::string visible_ascii;
  for (char c = '!'; c <= '~'; ++c) visible_ascii += c;
  for (const auto& [token, secret] :
       {std::pair<std::string, std::string>{visible_ascii, std::string(64, 's')},
        {"long-secret", std::string(65, 's')},
        {"longer-secret", std::string(256, 'x')}}) {
    cloud().set_credentials(token, secret);
    Result<json> got =
        await(signed_request(ApiRequest{"GET", "/scenes", std::nullopt, Credentials{token, secret}}));
    EXPECT_TRUE(got.ok()) << secret.size() << "-byte secret: " << (got.ok() ? "" : got.error().message);
  }
}

// A token or secret that cannot travel (the whole rule has a table of its
// own) is refused at once, naming the key at fault, and nothing is sent.
TEST_F(SignedRequest, CredentialsThatCannotBeSentAreRefusedAtOnce) {
  const std::pair<Credentials, std::string_view> cases[] = {
      {{"tok en", "secret"}, "“Token”"},
      {{"tok\ten", "secret"}, "“Token”"},
      {{"tok\nen", "secret"}, "“Token”"},
      {{"t\xC3\xA9", "secret"}, "“Token”"},
      {{std::string(100 * 1024, 't'), "secret"}, "“Token”"},
      {{"token", "sec ret"}, "“Secret key”"},
  };
  for (const auto& [credentials, named] : cases) {
    ApiRequest request = api("GET", "/devices");
    request.credentials = credentials;
    std::future<Result<JsonText>> future = signed_request(request);
    EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready) << named;
    Result<JsonText> got = await<Result<JsonText>>(std::move(future));
    ASSERT_FALSE(got.ok()) << named;
    EXPECT_EQ(got.error().kind, "invalid_input");
    EXPECT_TRUE(got.error().message.starts_with(named)) << got.error().message;
  }
  EXPECT_TRUE(cloud().requests().empty());
  EXPECT_EQ(cloud().tls_connections(), 0);
}

// The client itself never sends a header value with a byte outside 32..126
// other than the tab: a line break would start a header of its own.
TEST_F(SignedRequest, ClientRefusesAHeaderValueItCannotSend) {
  for (const char* value : {"a\nb", "a\rb", "a\x01", "a\x7F", "\xC3\xA9"}) {
    HttpRequest request;
    request.method = "GET";
    request.url = cloud().base_url() + "/devices";
    request.headers = {{"authorization", value}};
    auto done = std::make_shared<std::promise<HttpOutcome>>();
    std::future<HttpOutcome> outcome = done->get_future();
    cloud_client().send(std::move(request), [done](HttpOutcome got) { done->set_value(std::move(got)); });
    EXPECT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "refused at once";
    HttpOutcome got = await(std::move(outcome));
    ASSERT_TRUE(std::holds_alternative<HttpFailure>(got));
    EXPECT_EQ(std::get<HttpFailure>(got).description.find(value), std::string::npos)
        << "never holds the value";
  }
  EXPECT_TRUE(cloud().requests().empty());
  EXPECT_EQ(cloud().tls_connections(), 0);
}

TEST_F(SignedRequest, WarmUpOpensTheConnectionThatRequestsReuse) {
  for (int head_status : {200, 404, 500}) {
    cloud().reset();
    cloud().set_head_status(head_status);
    await(warm_up_connection());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(await(signed_request(api("GET", "/scenes"))).ok());
    EXPECT_EQ(cloud().tls_connections(), 1) << "HEAD answered " << head_status;
    EXPECT_EQ(cloud().head_requests(), 1);
  }
  ReceivedRequest head = cloud().requests().at(0);
  EXPECT_EQ(head.method, "HEAD");
  EXPECT_EQ(head.path, "/");
  EXPECT_EQ(head.header("user-agent"), "Tovik/0.2.0");
  EXPECT_EQ(head.header("accept"), "*/*");
  for (const char* name : {"authorization", "sign", "t", "nonce", "content-type"}) {
    EXPECT_FALSE(head.header(name)) << name;
  }
}

// What every SwitchBot exchange runs under. The real-time test below cannot
// tell 15 s from 18 s on a loaded machine; the setting can.
TEST(CloudClientSettings, FifteenSecondsInAllAndLongLivedConnections) {
  using namespace std::chrono_literals;
  const HttpClientSettings settings = cloud_client_settings();
  EXPECT_EQ(settings.total_timeout, 15s);
  EXPECT_EQ(settings.idle_lifetime, 120s);
  EXPECT_EQ(settings.keepalive_idle, 30s);
  EXPECT_EQ(settings.user_agent, "Tovik/0.2.0");
}

// The shared client gives a request 15 s in all: a cloud that never answers
// is a time-out after that long, neither sooner nor much later.
TEST_F(SignedRequest, ASilentCloudIsATimeoutAfterFifteenSeconds) {
  using namespace std::chrono_literals;
  cloud().queue(CloudBehaviour::stall_before_head());
  const auto start = std::chrono::steady_clock::now();
  std::future<Result<JsonText>> answer = signed_request(api("GET", "/devices"));
  ASSERT_EQ(answer.wait_for(25s), std::future_status::ready) << "the request has no time limit";
  const auto took = std::chrono::steady_clock::now() - start;
  expect_error(as_json(answer.get()), {"timeout", std::nullopt, "SwitchBot didn't answer in time"},
               "silent cloud");
  EXPECT_GE(took, 14900ms);
  EXPECT_LE(took, 20s);
}

// A client of its own, with short limits, shows what the shared one does at
// its 15 s and 120 s.
class ShortLimits : public SignedRequest {
 protected:
  void SetUp() override {
    SignedRequest::SetUp();
    use_client(cloud_client_settings().ca_file);
  }
  void use_client(const std::string& ca_file,
                  std::chrono::milliseconds total_timeout = std::chrono::milliseconds(1000)) {
    HttpClientSettings settings = cloud_client_settings();
    settings.total_timeout = total_timeout;
    settings.idle_lifetime = std::chrono::seconds(1);
    settings.ca_file = ca_file;
    Result<std::unique_ptr<HttpClient>> made = make_http_client(settings);
    ASSERT_TRUE(made.ok());
    client_ = std::move(made).value();
  }
  Result<json> send(const std::string& base_url) {
    return await(
        send_signed_request([this]() -> HttpClient& { return *client_; }, base_url, api("GET", "/devices")));
  }
  std::unique_ptr<HttpClient> client_;
};

TEST_F(ShortLimits, DeadlineBeforeHeadIsATimeoutAndInBodyANetworkError) {
  cloud().queue(CloudBehaviour::stall_before_head());
  expect_error(send(cloud().base_url()), {"timeout", std::nullopt, "SwitchBot didn't answer in time"},
               "stall before head");

  // Which side of the head the deadline falls on is the point here, so the
  // head must come well inside it, also on a loaded machine: the handshake
  // and the head took over a second there.
  use_client(cloud_client_settings().ca_file, std::chrono::seconds(5));
  cloud().queue(CloudBehaviour::stall_in_body(200));
  Result<json> got = send(cloud().base_url());
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind, "network");
}

TEST_F(ShortLimits, NoServerIsANetworkError) {
  Result<json> got = send("https://127.0.0.1:1/v1.1");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind, "network");
  EXPECT_FALSE(got.error().message.empty());
}

TEST_F(ShortLimits, ServerCertificateIsChecked) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows checks against its root store, where the test trusts the authority "
                  "(see the WinHTTP client's own test)";
#endif
  // The system's public authorities, which never signed the substitute's
  // certificate. The shared client's own limit: a refused handshake must not
  // turn into a time-out where a loaded machine is slow to make it.
  use_client("", cloud_client_settings().total_timeout);
  Result<json> got = send(cloud().base_url());
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind, "network");
  EXPECT_TRUE(cloud().requests().empty());
}

// Sets an environment variable for the life of the object, restoring it after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(name, value);
  }
  ~ScopedVariable() { set(name_, old_ ? old_->c_str() : nullptr); }

 private:
  static void set(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");  // an empty value removes the variable
#else
    value ? setenv(name, value, 1) : unsetenv(name);
#endif
  }

  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(ShortLimits, ProxyComesFromTheEnvironment) {
  const char* dead_proxy = "http://127.0.0.1:1";
  for (const char* variable : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ScopedVariable no_proxy("no_proxy", nullptr);
    ScopedVariable no_proxy_upper("NO_PROXY", nullptr);
    ScopedVariable proxy(variable, dead_proxy);
    Result<json> got = send(cloud().base_url());
    ASSERT_FALSE(got.ok()) << variable;
    EXPECT_EQ(got.error().kind, "network") << variable;
  }
  EXPECT_TRUE(cloud().requests().empty());

  // Removed first: Windows' variable names ignore letter case.
  ScopedVariable no_proxy_lower("no_proxy", nullptr);
  ScopedVariable proxy("HTTPS_PROXY", dead_proxy);
  ScopedVariable no_proxy("NO_PROXY", "127.0.0.1");
  EXPECT_TRUE(send(cloud().base_url()).ok()) << "NO_PROXY exempts the host";
}

TEST_F(ShortLimits, IdleConnectionIsClosedAfterItsLifetime) {
#ifdef _WIN32
  GTEST_SKIP() << "WinHTTP closes idle connections after a time of its own, which no option sets";
#endif
  ASSERT_TRUE(send(cloud().base_url()).ok());
  ASSERT_TRUE(send(cloud().base_url()).ok());
  EXPECT_EQ(cloud().tls_connections(), 1);
  // The one wait for time itself: the client drops the idle connection only
  // when the next request finds it too old, so nothing shows the moment
  // before then.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  ASSERT_TRUE(send(cloud().base_url()).ok());
  EXPECT_EQ(cloud().tls_connections(), 2);
}

}  // namespace
}  // namespace tovik

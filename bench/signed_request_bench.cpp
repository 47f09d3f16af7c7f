// The page's road for one request, from the api_request call to the text
// handed to the bridge (the command router, the cached credentials, signing,
// the shared client and its I/O thread, the envelope check, the reply), next to a plain
// libcurl GET of the same request (the same header lines, signed once) over
// its own kept-alive connection, both
// against the substitute cloud on 127.0.0.1, measured side by side. Also
// checks that the warm-up plus every request opened exactly one TLS
// connection. Prints both medians and their ratio (target: at most 1.1),
// and, to show where a difference comes from, the median of the same GET
// sent unsigned through the shared client (thread hand-off, no signing, no
// envelope check).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "credentials/credential_cache.h"
#include "lib/dispatch_command.h"
#include "lib/test_doubles.h"
#include "plain_curl_get.h"
#include "signed_request_lines.h"
#include "substitute_cloud.h"
#include "switchbot/cloud_client.h"
#include "switchbot/test_endpoint.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int rounds = 200;

double median_us(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

double since_us(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

bool unsigned_get(const std::string& url) {
  tovik::HttpRequest request;
  request.method = "GET";
  request.url = url;
  std::promise<bool> done;
  std::future<bool> ok = done.get_future();
  tovik::cloud_client().send(std::move(request), [&done](const tovik::HttpOutcome& outcome) {
    done.set_value(std::holds_alternative<tovik::HttpResponse>(outcome));
  });
  return ok.get();
}

// api_request as the page calls it; the reply's text, or nothing.
std::optional<std::string> page_request(tovik::AppServices& app) {
  std::promise<tovik::Reply> replied;
  std::future<tovik::Reply> reply = replied.get_future();
  tovik::CommandCall call{
      "api_request",
      {{"method", "GET"}, {"path", "/devices"}},
      tovik::Responder([&replied](tovik::Reply answer) { replied.set_value(std::move(answer)); })};
  (void)tovik::dispatch_command(call, app);
  tovik::Reply answer = reply.get();
  if (!answer.ok) return std::nullopt;
  return std::move(answer.payload);
}

}  // namespace

int main() {
  // Loopback only, whatever proxy the environment names.
  setenv("no_proxy", "127.0.0.1", 1);
  setenv("NO_PROXY", "127.0.0.1", 1);
  tovik::SubstituteCloud cloud;
  tovik::use_test_endpoint(cloud.base_url(), cloud.host_url(), cloud.ca_file());
  // Every side fetches the same answer, and the substitute does the same work for each.
  cloud.set_check_signatures(false);

  std::string url = cloud.base_url() + "/devices";
  PlainCurlGet plain(url, cloud.ca_file(),
                     tovik::bench::signed_request_lines({cloud.token(), cloud.secret()}));
  if (!plain.perform()) {
    std::fprintf(stderr, "plain curl GET failed\n");
    return 1;
  }
  int before = cloud.tls_connections();

  tovik::warm_up_connection().get();
  // As after the page's first request, which read them from the keyring.
  tovik::credential_cache().replace(tovik::Credentials{cloud.token(), cloud.secret()});
  tovik::testing::FakeApp app;
  std::vector<double> signed_us;
  std::vector<double> plain_us;
  std::vector<double> unsigned_us;
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    std::optional<std::string> answer = page_request(app);
    signed_us.push_back(since_us(start));

    start = Clock::now();
    bool plain_ok = plain.perform();
    plain_us.push_back(since_us(start));

    start = Clock::now();
    bool unsigned_ok = unsigned_get(url);
    unsigned_us.push_back(since_us(start));

    if (!answer || !plain_ok || !unsigned_ok) {
      std::fprintf(stderr, "round %d failed\n", i);
      return 1;
    }
  }

  int opened = cloud.tls_connections() - before;
  double ours = median_us(signed_us);
  double theirs = median_us(plain_us);
  std::printf("page requests after one warm-up: %d; TLS connections the shared client opened: %d\n", rounds,
              opened);
  std::printf("median api_request to the bridge's text:  %7.1f us\n", ours);
  std::printf("median plain curl GET, kept alive:        %7.1f us\n", theirs);
  std::printf("ratio: %.3f (target: at most 1.1)\n", ours / theirs);
  std::printf("median unsigned GET through shared client: %7.1f us (ratio %.3f)\n", median_us(unsigned_us),
              median_us(unsigned_us) / theirs);
  return opened == 1 ? 0 : 1;
}

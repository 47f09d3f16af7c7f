// The substitute's own signature check, which every client test relies on.
#include "substitute_cloud.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "switchbot/signing.h"

namespace tovik {
namespace {

// One plain curl GET of /devices with the given signing headers.
long get_devices(SubstituteCloud& cloud, const std::string& token, const std::string& t,
                 const std::string& nonce, const std::string& sign) {
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const std::string& line : {"authorization: " + token, "sign: " + sign, "t: " + t, "nonce: " + nonce}) {
    // curl_slist_append copies the text, so the temporary line may go.
    headers = curl_slist_append(headers, line.c_str());
  }
  std::string url = cloud.base_url() + "/devices";
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, cloud.ca_file().c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
  // The unary plus turns the lambda into a function pointer, which a variadic call needs.
  // Returning the full size discards the body without making libcurl report an error.
  curl_easy_setopt(
      easy, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
  // Stays 0 when the transfer fails, which matches neither 200 nor 401, so a connection failure
  // cannot pass for a refusal.
  long status = 0;
  if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  return status;
}

TEST(SubstituteCloud, ChecksSignatureTimeAndNonce) {
  SubstituteCloud cloud;
  const std::string now = std::to_string(unix_time_ms());
  // 6 * 60 * 1000 = 360000 ms, so six minutes behind the current time.
  const std::string stale = std::to_string(unix_time_ms() - uint64_t{6} * 60 * 1000);
  // Signs with the cloud's real token in each case, so the "unknown token" row sends a token that
  // its signature was not made for.
  auto signed_by = [&](const std::string& secret, const std::string& t, const std::string& nonce) {
    return request_signature(cloud.token(), t, nonce, secret);
  };
  // The order of rows matters: the second repeats the first exactly and is refused only because
  // n-1 has been used by then. Later rows take new nonces, so reuse cannot be the cause of their
  // 401.
  struct Case {
    const char* what;
    std::string token, t, nonce, sign;
    long status;
  } cases[] = {
      {"valid", cloud.token(), now, "n-1", signed_by(cloud.secret(), now, "n-1"), 200},
      {"reused nonce", cloud.token(), now, "n-1", signed_by(cloud.secret(), now, "n-1"), 401},
      {"wrong secret", cloud.token(), now, "n-2", signed_by("other", now, "n-2"), 401},
      {"stale t", cloud.token(), stale, "n-3", signed_by(cloud.secret(), stale, "n-3"), 401},
      {"unknown token", "someone-else", now, "n-4", signed_by(cloud.secret(), now, "n-4"), 401},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get_devices(cloud, c.token, c.t, c.nonce, c.sign), c.status) << c.what;
  // Refused requests are recorded too: one accepted and four refused make five.
  EXPECT_EQ(cloud.requests().size(), 5u);
  EXPECT_EQ(cloud.tls_connections(), 5);  // one easy handle each, so no shared connection

  cloud.reset();
  EXPECT_TRUE(cloud.requests().empty());
  // The same nonce and time as the first row, so the 200 depends on the reset just before it.
  EXPECT_EQ(get_devices(cloud, cloud.token(), now, "n-1", signed_by(cloud.secret(), now, "n-1")), 200)
      << "reset forgets used nonces";
}

}  // namespace
}  // namespace tovik

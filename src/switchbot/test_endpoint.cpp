// The test flavour's endpoint: built-in unless a test points it elsewhere.
#include "switchbot/test_endpoint.h"

#include <cstdlib>

#include "switchbot/settings.h"

namespace tovik {
namespace {

// Built on first use from the built-in URLs and kept for the whole process. cloud_endpoint returns
// a reference to this same object, so a later use_test_endpoint also changes what earlier callers
// hold.
CloudEndpoint& endpoint_in_force() {
  static CloudEndpoint endpoint{std::string(switchbot_base_url), std::string(switchbot_host_url), {}};
  return endpoint;
}

}  // namespace

const CloudEndpoint& cloud_endpoint() { return endpoint_in_force(); }

void use_test_endpoint(std::string base_url, std::string host_url, std::string ca_file) {
  endpoint_in_force() = CloudEndpoint{std::move(base_url), std::move(host_url), std::move(ca_file)};
}

void use_test_endpoint_from_environment() {
  const char* url = std::getenv("TOVIK_TEST_CLOUD_URL");
  if (url == nullptr || *url == '\0') return;
  // Trailing slashes go first because both URLs add their own: "host//" becomes "host", then
  // "host/v1.1" and "host/".
  std::string root(url);
  while (!root.empty() && root.back() == '/') root.pop_back();
  const char* ca = std::getenv("TOVIK_TEST_CLOUD_CA");
  use_test_endpoint(root + "/v1.1", root + "/", ca != nullptr ? ca : "");
}

}  // namespace tovik

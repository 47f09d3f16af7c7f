// The proxy for a request, from the environment variables that libcurl
// reads, read the way libcurl reads them; for HTTPS clients (WinHTTP) that
// take no notice of the environment themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The value of an environment variable, nothing when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The proxy address for a request to scheme://host, or nothing to go
// direct. The lower-case name of each variable wins over the upper-case one,
// and an empty value counts as unset:
// - "https": https_proxy, HTTPS_PROXY, then all_proxy, ALL_PROXY;
// - "http": http_proxy only (an upper-case HTTP_PROXY may come from a web
//   server's request headers), then all_proxy, ALL_PROXY;
// - no_proxy (else NO_PROXY): hosts to reach directly, separated by commas:
//   "*" for every host, otherwise a name that matches itself and the names
//   below it ("example.com" and ".example.com" both match "api.example.com"),
//   or an address matched as written. Letter case does not count.
std::optional<std::string> proxy_from_environment(std::string_view scheme, std::string_view host,
                                                  const EnvironmentLookup& lookup);

// The process's own environment.
std::optional<std::string> process_environment(const char* name);

struct ProxyAddress {
  std::string scheme;  // lower case; "http" when the address names none
  std::string host;    // without brackets around an IPv6 address
  std::uint16_t port = 1080;
  std::string user;  // percent-decoded; empty: no credentials
  std::string password;
};

// "[scheme://][user[:password]@]host[:port][/]"; nothing when it is not one.
std::optional<ProxyAddress> parse_proxy_address(std::string_view address);

}  // namespace tovik

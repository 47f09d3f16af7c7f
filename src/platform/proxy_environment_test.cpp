#include "platform/proxy_environment.h"

#include <gtest/gtest.h>

#include <map>

namespace tovik {
namespace {

using Environment = std::map<std::string, std::string>;

std::optional<std::string> proxy_for(const Environment& environment, std::string_view scheme = "https",
                                     std::string_view host = "api.switch-bot.com") {
  return proxy_from_environment(scheme, host, [&](const char* name) -> std::optional<std::string> {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  });
}

TEST(ProxyEnvironment, PicksTheVariableLibcurlWouldPick) {
  const std::optional<std::string> direct;
  struct Case {
    const char* what;
    Environment environment;
    std::optional<std::string> expected;
  } cases[] = {
      {"nothing set", {}, direct},
      {"upper case", {{"HTTPS_PROXY", "http://upper:1"}}, "http://upper:1"},
      {"lower case wins",
       {{"HTTPS_PROXY", "http://upper:1"}, {"https_proxy", "http://lower:2"}},
       "http://lower:2"},
      {"empty counts as unset", {{"https_proxy", ""}, {"HTTPS_PROXY", "http://upper:1"}}, "http://upper:1"},
      {"all_proxy after the scheme's own",
       {{"all_proxy", "http://all:3"}, {"HTTPS_PROXY", "http://s:1"}},
       "http://s:1"},
      {"all_proxy alone", {{"ALL_PROXY", "http://all:3"}}, "http://all:3"},
      {"lower all_proxy wins", {{"ALL_PROXY", "http://A:3"}, {"all_proxy", "http://a:4"}}, "http://a:4"},
      {"http_proxy is not for https", {{"http_proxy", "http://h:5"}, {"HTTP_PROXY", "http://H:6"}}, direct},
      {"no_proxy names the host",
       {{"https_proxy", "http://p:1"}, {"no_proxy", "api.switch-bot.com"}},
       direct},
      {"no_proxy names a parent",
       {{"https_proxy", "http://p:1"}, {"no_proxy", "other, switch-bot.com"}},
       direct},
      {"leading dot", {{"https_proxy", "http://p:1"}, {"NO_PROXY", ".SWITCH-BOT.com"}}, direct},
      {"star", {{"https_proxy", "http://p:1"}, {"NO_PROXY", "*"}}, direct},
      {"a mere suffix is no parent", {{"https_proxy", "http://p:1"}, {"no_proxy", "bot.com"}}, "http://p:1"},
      {"lower no_proxy wins",
       {{"https_proxy", "http://p:1"}, {"no_proxy", "x.org"}, {"NO_PROXY", "*"}},
       "http://p:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(proxy_for(c.environment), c.expected) << c.what;

  const Environment plain_http = {{"http_proxy", "http://h:5"}, {"HTTP_PROXY", "http://H:6"}};
  EXPECT_EQ(proxy_for(plain_http, "http"), "http://h:5");
  EXPECT_EQ(proxy_for({{"HTTP_PROXY", "http://H:6"}}, "http"), std::nullopt);
  EXPECT_EQ(proxy_for({{"https_proxy", "http://p:1"}, {"no_proxy", "127.0.0.1"}}, "https", "127.0.0.1"),
            std::nullopt);
  EXPECT_EQ(proxy_for({{"https_proxy", "http://p:1"}, {"no_proxy", "::1"}}, "https", "[::1]"), std::nullopt);
}

TEST(ProxyEnvironment, ParsesProxyAddresses) {
  struct Case {
    const char* address;
    std::optional<ProxyAddress> expected;
  } cases[] = {
      {"proxy.example:3128", ProxyAddress{"http", "proxy.example", 3128, "", ""}},
      {"http://proxy.example", ProxyAddress{"http", "proxy.example", 1080, "", ""}},
      {"HTTP://proxy.example:8080/", ProxyAddress{"http", "proxy.example", 8080, "", ""}},
      {"http://me:p%40ss@proxy:3128", ProxyAddress{"http", "proxy", 3128, "me", "p@ss"}},
      {"socks5://[::1]:1081", ProxyAddress{"socks5", "::1", 1081, "", ""}},
      {"http://proxy:0", std::nullopt},
      {"http://proxy:65536", std::nullopt},
      {"http://proxy:12ab", std::nullopt},
      {"http://:3128", std::nullopt},
      {"http://proxy:3128/path", std::nullopt},
      {"http://me:%4@proxy", std::nullopt},
      {"http://[::1", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<ProxyAddress> got = parse_proxy_address(c.address);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.address;
    if (!got) continue;
    EXPECT_EQ(got->scheme, c.expected->scheme) << c.address;
    EXPECT_EQ(got->host, c.expected->host) << c.address;
    EXPECT_EQ(got->port, c.expected->port) << c.address;
    EXPECT_EQ(got->user, c.expected->user) << c.address;
    EXPECT_EQ(got->password, c.expected->password) << c.address;
  }
}

}  // namespace
}  // namespace tovik

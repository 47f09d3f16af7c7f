// Where SwitchBot requests go. The product build always uses the built-in
// host; only the test flavour can point the client elsewhere
// (switchbot/test_endpoint.h).
#pragma once

#include <string>
#include <string_view>

namespace tovik {

// Both name the same scheme, host and port, so that a connection the
// warm-up opens is the one later requests reuse.
inline constexpr std::string_view switchbot_base_url = "https://api.switch-bot.com/v1.1";
inline constexpr std::string_view switchbot_host_url = "https://api.switch-bot.com/";

struct CloudEndpoint {
  std::string base_url;  // no "/" at the end; a request's path follows it
  std::string host_url;  // the host root, for the warm-up
  std::string ca_file;   // empty: the system's public root authorities
};

// The endpoint in force: the built-in one, or the test override.
const CloudEndpoint& cloud_endpoint();

}  // namespace tovik

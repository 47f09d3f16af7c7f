// The product build: the built-in endpoint, with no way to change it.
#include "switchbot/settings.h"

namespace tovik {

const CloudEndpoint& cloud_endpoint() {
  static const CloudEndpoint endpoint{std::string(switchbot_base_url), std::string(switchbot_host_url), {}};
  return endpoint;
}

}  // namespace tovik

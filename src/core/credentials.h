// The SwitchBot token and secret. Plain data, shared by the request signer
// and the credential store.
#pragma once

#include <string>

namespace tovik {

struct Credentials {
  std::string token;
  std::string secret;

  bool operator==(const Credentials&) const = default;
};

}  // namespace tovik

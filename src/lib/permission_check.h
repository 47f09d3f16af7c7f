// The one check that a call of a shell facility from the page passes before
// the shell carries it out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/permission_set.h"

namespace tovik {

struct ShellCall {
  std::string_view operation;               // "facility|operation"
  std::string_view window_label;            // the window the call comes from
  bool local_origin = false;                // the calling page is the program's own
  std::optional<std::string_view> address;  // for the link opener's opening
};

// nullopt when granted; otherwise the refusal text for the page.
std::optional<std::string> check_permission(const PermissionSet& set, const ShellCall& call);

// Whether an address pattern ("*" for any rest) matches the address.
bool address_matches(std::string_view pattern, std::string_view address);

}  // namespace tovik

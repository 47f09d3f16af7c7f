// The operations of the shell's facilities that the page may call: one
// granted group for window "main" and the page's own local origin, and the
// link opener's address scope. Fixed when the program is built.
#pragma once

#include <span>
#include <string_view>

namespace tovik {

struct PermissionSet {
  // "facility|operation", as the bridge names them.
  std::span<const std::string_view> granted_operations;
  // A label pattern without wildcards: it matches this one label.
  std::string_view window_pattern;
  // Addresses the link opener may open: "*" stands for any rest.
  std::span<const std::string_view> opener_allowed;
  std::span<const std::string_view> opener_denied;
};

const PermissionSet& permission_set();

}  // namespace tovik

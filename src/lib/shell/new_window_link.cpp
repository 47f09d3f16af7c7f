/*
 * Puts the address to the permission set as an opener|open_url call and opens it only when no
 * refusal comes back.
 */
#include "lib/shell/new_window_link.h"

#include "lib/permission_check.h"
#include "platform/link_opener.h"

namespace tovik {

void open_new_window_link(const PermissionSet& permissions, std::string_view window_label,
                          std::string_view address) {
  ShellCall call{"opener|open_url", window_label, true, address};
  if (!check_permission(permissions, call)) (void)open_address(address);
}

}  // namespace tovik

// What every shell backend does with a link that asks for a new window: the
// web view opens nothing itself, and the link opener opens the address when
// the permission set lets the window's page open it.
#pragma once

#include <string_view>

#include "config/permission_set.h"

namespace tovik {

void open_new_window_link(const PermissionSet& permissions, std::string_view window_label,
                          std::string_view address);

}  // namespace tovik

// Opens an address in the system's default application for its scheme. The
// caller checks the address against the permission set first.
#pragma once

#include <string_view>

#include "switchbot/result.h"

namespace tovik {

Result<Done> open_address(std::string_view address);

}  // namespace tovik

// Opens an address in the system's default application for its scheme. The
// caller checks the address against the permission set first.
#pragma once

#include <string_view>

#include "core/result.h"
#include "core/system_error.h"

namespace tovik {

Result<Done, SystemError> open_address(std::string_view address);

}  // namespace tovik

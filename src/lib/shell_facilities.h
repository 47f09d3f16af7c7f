// The two facilities the program registers with the shell: start at login
// ("autostart") and the link opener ("opener").
#pragma once

#include <memory>

#include "lib/bridge_router.h"

namespace tovik {

std::unique_ptr<ShellFacility> autostart_facility();
std::unique_ptr<ShellFacility> link_opener_facility();

}  // namespace tovik

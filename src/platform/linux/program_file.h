// The program file a process runs, as it stands now. Private to the Linux
// backends.
#pragma once

#include <string>

#include "core/result.h"
#include "core/system_error.h"

namespace tovik {

// The path of the file that `link` names: a link of /proc to an open file,
// /proc/self/exe for the running program. Once that file is replaced (an
// upgrade, a rebuild in place) or removed, the kernel names it
// "PATH (deleted)": then the program file now at PATH is the one to name,
// and an error says that none is there.
Result<std::string, SystemError> program_file(const char* link);

}  // namespace tovik

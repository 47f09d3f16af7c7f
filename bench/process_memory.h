// Memory of a process together with every process below it: WebKit's web
// and network processes are children of the UI process that starts them.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace tovik::bench {

// Proportional set size of the process and of each of its descendants, in
// MiB, by process name (the root as "UI process"; processes of one name
// summed).
std::map<std::string, double> tree_pss_by_process(pid_t root);

}  // namespace tovik::bench

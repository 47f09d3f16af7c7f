// Memory of a process together with every process below it: WebKit's web
// and network processes are children of the UI process that starts them.
#pragma once

#include <sys/types.h>

namespace tovik::bench {

// Proportional set size of the process and its descendants, in MiB.
double tree_pss_mib(pid_t root);

}  // namespace tovik::bench

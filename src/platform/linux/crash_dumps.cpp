// No core file, whatever the limit the process was started with, and no
// ptrace or /proc/<pid>/mem by the user's other processes: a non-dumpable
// process is reachable only with CAP_SYS_PTRACE. The limit of 0 is inherited
// by the web view's processes, which the page's setup screen passes the
// pasted pair through.
#include "platform/crash_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include "platform/fatal.h"

namespace tovik {

void keep_out_of_crash_dumps() {
  const rlimit no_core{0, 0};
  if (setrlimit(RLIMIT_CORE, &no_core) != 0 || prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
    fatal("cannot keep Tovik out of crash dumps");
  }
}

}  // namespace tovik

// Keeping the process, which holds the SwitchBot token and secret in memory,
// out of crash dumps, as credential agents do. The product program calls it
// first thing; the test flavour leaves it out.
#pragma once

namespace tovik {

// Fatal when the system refuses.
void keep_out_of_crash_dumps();

}  // namespace tovik

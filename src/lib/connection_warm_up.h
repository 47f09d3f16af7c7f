// Starts one connection warm-up in the background when the popup is shown.
// Kept apart from the popup code so that its tests can count the calls
// without opening connections.
#pragma once

namespace tovik {

// Returns at once; nothing waits for the warm-up and its outcome is dropped.
void start_connection_warm_up();

}  // namespace tovik

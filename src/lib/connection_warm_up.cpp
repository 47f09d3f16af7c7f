/*
 * Waits for the warm-up inside a spawned task, not on the caller's thread.
 */
#include "lib/connection_warm_up.h"

#include "lib/task_runtime.h"
#include "switchbot/cloud_client.h"

namespace tovik {

void start_connection_warm_up() {
  spawn_task([] { warm_up_connection().wait(); });
}

}  // namespace tovik

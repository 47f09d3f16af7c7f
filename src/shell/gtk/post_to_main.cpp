/*
 * Queues a task as a one-shot source on GLib's default main context, so it runs from the main
 * loop, not inside the caller.
 */
#include "lib/shell/post_to_main.h"

#include <glib.h>

namespace tovik {

void post_to_main(std::function<void()> task) {
  using Task = std::function<void()>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        // Removing the source also runs the destroy notify, which deletes the heap copy of the
        // task.
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

}  // namespace tovik

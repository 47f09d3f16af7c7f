// The Win32 shell's side of post_to_main: the message-only window on the UI
// thread that runs the posted work. Private to the Win32 shell.
#pragma once

namespace tovik {

// Makes the window on the calling thread, which becomes the UI thread; work
// posted before then runs once the loop pumps messages. False when the
// window cannot be made.
bool start_main_thread_queue();

}  // namespace tovik

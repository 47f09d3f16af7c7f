// A message for the user when the program cannot start or cannot go on, in
// a message box: a GUI program has no console where its standard error
// could be read.
// Private to the Win32 shell.
#pragma once

#include <string_view>

namespace tovik {

// Waits until the user has closed the box.
void show_start_up_message(std::string_view text);

// The test flavour's way around the box: true when the text went to
// standard error instead. The product's answer is always false.
bool start_up_message_to_stderr(std::string_view text);

}  // namespace tovik

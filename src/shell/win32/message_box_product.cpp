/*
 * Answers false for any text, so show_start_up_message goes on to its box.
 */
#include "shell/win32/message_box.h"

namespace tovik {

bool start_up_message_to_stderr(std::string_view) { return false; }

}  // namespace tovik

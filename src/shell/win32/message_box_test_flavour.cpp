// With TOVIK_MESSAGE_BOX=stderr the test flavour writes the start-up message
// to standard error instead of showing it, so that a test reads it and no
// box waits for a click that never comes.
#include <cstdio>
#include <cstdlib>

#include "shell/win32/message_box.h"

namespace tovik {

bool start_up_message_to_stderr(std::string_view text) {
  const char* where = std::getenv("TOVIK_MESSAGE_BOX");
  if (where == nullptr || std::string_view(where) != "stderr") return false;
  std::fprintf(stderr, "message box: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  return true;
}

}  // namespace tovik

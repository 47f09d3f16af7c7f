/*
 * Writes a last message if there is one and ends the process, with fatal going through
 * end_process.
 */
#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace tovik {

void fatal(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  end_process(EXIT_FAILURE);
}

void end_process(int code) {
  // _Exit need not write out buffered output, so all open output streams are flushed first.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace tovik

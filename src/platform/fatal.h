// How the process ends. Both ways end it at once, with nothing unwound and
// no exit handler or static destructor run: worker threads (requests in
// flight, the HTTPS client's I/O thread) may still be using what those would
// tear down, and the process is ending anyway.
#pragma once

#include <string_view>

namespace tovik {

// A failed expectation: the message goes to standard error, exit code 1.
[[noreturn]] void fatal(std::string_view message);

// The program's own end (quit, or the event loop's end), with this exit
// code. The shell has flushed what must survive (the page's storage) first.
[[noreturn]] void end_process(int code);

}  // namespace tovik

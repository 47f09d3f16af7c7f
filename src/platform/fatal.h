// A failed expectation: the message goes to standard error and the process
// ends at once, with nothing unwound.
#pragma once

#include <string_view>

namespace tovik {

[[noreturn]] void fatal(std::string_view message);

}  // namespace tovik

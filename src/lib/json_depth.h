// How deep JSON text nests, found before it is read into values: copying or
// writing out a value recurses once per level of it, so a deep enough text
// would take a thread's whole stack.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovik {

// Whether `text` nests at most `limit` arrays and objects deep. Counts the
// brackets outside strings, in one pass without recursion; for text that is
// not JSON the answer means nothing, and the parser refuses it anyway.
bool json_depth_within(std::string_view text, std::size_t limit);

}  // namespace tovik

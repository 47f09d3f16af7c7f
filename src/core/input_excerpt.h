// How an error text quotes what the caller sent (a path, a method, a
// command's name): whole when short, else its start and a mark, so that a
// message of the page's can never make an answer of its size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovik {

inline constexpr std::size_t input_excerpt_bytes = 64;

// `input` when it has at most input_excerpt_bytes bytes; else as many of its
// first bytes as end on a whole UTF-8 character, followed by "…".
std::string input_excerpt(std::string_view input);

}  // namespace tovik

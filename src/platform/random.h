// The system's random source, for request nonces and the invoke key.
#pragma once

#include <cstddef>
#include <span>

namespace tovik {

// Fills the buffer with random bytes; a failing source is fatal.
void random_bytes(std::span<std::byte> out);

}  // namespace tovik

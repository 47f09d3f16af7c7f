// One whole Brotli stream to its plain bytes, with the size known beforehand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tovik {

// Nothing when the stream is damaged, ends early, is followed by more bytes,
// or decodes to any size other than plain_size.
[[nodiscard]] std::optional<std::string> brotli_decode(std::span<const std::uint8_t> stream,
                                                       std::size_t plain_size);

}  // namespace tovik

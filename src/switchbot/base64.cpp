/*
 * Packs every three input bytes into a 24-bit chunk and writes it as four 6-bit alphabet indices,
 * with "=" in place of letters that no input byte reaches.
 */
#include "switchbot/base64.h"

namespace tovik {

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(4 * ((bytes.size() + 2) / 3));
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // A lone "f" (0x66) gives 0x660000, so indices 25 and 32, then padding: "Zg==".
    std::uint32_t chunk = std::uint32_t{bytes[i]} << 16;
    if (left > 1) chunk |= std::uint32_t{bytes[i + 1]} << 8;
    if (left > 2) chunk |= bytes[i + 2];
    out.push_back(alphabet[(chunk >> 18) & 63]);
    out.push_back(alphabet[(chunk >> 12) & 63]);
    out.push_back(left > 1 ? alphabet[(chunk >> 6) & 63] : '=');
    out.push_back(left > 2 ? alphabet[chunk & 63] : '=');
  }
  return out;
}

}  // namespace tovik

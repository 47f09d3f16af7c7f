// Decoding a PNG file held in memory into 8-bit RGBA pixels, for images the
// program carries built in (the tray icon).
#pragma once

#include <cstdint>
#include <span>

#include "platform/tray.h"
#include "switchbot/result.h"

namespace tovik {

// Any colour type and bit depth the decoder reads comes out as R G B A, one
// byte each, rows top to bottom with no padding.
Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace tovik

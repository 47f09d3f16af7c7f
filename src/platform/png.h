// Decoding a PNG file held in memory into 8-bit RGBA pixels, for images the
// program carries built in (the tray icon), on the platform's own image
// library (GdkPixbuf on Linux).
#pragma once

#include <cstdint>
#include <span>

#include <vector>

#include "core/result.h"
#include "core/system_error.h"

namespace tovik {

struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes, R G B A
};

// Any colour type and bit depth the decoder reads comes out as R G B A, one
// byte each, rows top to bottom with no padding.
Result<RgbaImage, SystemError> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace tovik

/*
 * Takes the tray image apart by hand, down to single pixels. The file is split into chunks, the
 * header is compared with the expected size and format, and the one data block is unpacked with
 * zlib into rows, whose pixels are then counted by alpha.
 */
#include "config/tray_icon.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tovik {
namespace {

// The bytes 0, 0, 0, 44 give 44. Each byte is widened before its shift, because a high first byte
// moved up by 24 would not fit a signed int. The caller makes sure that four bytes are there.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

struct Chunk {
  std::string type;
  // A view into the PNG bytes, valid only as long as they are.
  std::span<const std::uint8_t> data;
};

// Splits a PNG file into its chunks, checking each chunk's CRC.
std::vector<Chunk> png_chunks(std::span<const std::uint8_t> png) {
  std::vector<Chunk> chunks;
  // The first chunk follows the 8-byte signature.
  std::size_t at = 8;
  // A chunk has 12 bytes besides its data: length, type and CRC, 4 each.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = big_endian(png, at);
    // The CRC covers the type and the data but not the length, so both are taken as one span.
    const auto typed = png.subspan(at + 4, 4 + length);
    EXPECT_EQ(crc32(0, typed.data(), static_cast<uInt>(typed.size())), big_endian(png, at + 8 + length));
    chunks.push_back({std::string(typed.begin(), typed.begin() + 4), typed.subspan(4)});
    // The 13-byte header chunk at 8 takes 25 bytes, so the next one starts at 33.
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  return chunks;
}

TEST(TrayIcon, IsA44PixelRgbaPngWithOneDataBlockAndBlackPixelsOfVaryingAlpha) {
  const auto png = tray_icon_png();
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_GT(png.size(), sizeof signature);
  ASSERT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));

  const std::vector<Chunk> chunks = png_chunks(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  const auto header = chunks[0].data;
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(big_endian(header, 0), 44u);
  EXPECT_EQ(big_endian(header, 4), 44u);
  // 8 bits per channel, RGBA, standard compression and filters, not interlaced.
  EXPECT_EQ(std::vector<std::uint8_t>(header.begin() + 8, header.end()),
            (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));

  // Each row starts with a filter byte: 1 + 44 * 4 = 177 bytes.
  constexpr std::size_t row_bytes = 1 + 44 * 4;
  std::vector<std::uint8_t> rows(44 * row_bytes);
  // Passed in as the room available and set by uncompress to the bytes written.
  uLongf size = static_cast<uLongf>(rows.size());
  ASSERT_EQ(uncompress(rows.data(), &size, chunks[1].data.data(), static_cast<uLong>(chunks[1].data.size())),
            Z_OK);
  ASSERT_EQ(size, rows.size());

  int transparent = 0, opaque = 0, partial = 0;
  for (std::size_t y = 0; y < 44; ++y) {
    ASSERT_EQ(rows[y * row_bytes], 0) << "rows are stored unfiltered";
    for (std::size_t x = 0; x < 44; ++x) {
      const std::uint8_t* pixel = &rows[y * row_bytes + 1 + x * 4];
      EXPECT_EQ(pixel[0] | pixel[1] | pixel[2], 0) << x << "," << y;
      (pixel[3] == 0 ? transparent : pixel[3] == 255 ? opaque : partial)++;
    }
  }
  EXPECT_GT(transparent, 0);
  EXPECT_GT(opaque, 0);
  EXPECT_GT(partial, 0) << "edges are smoothed";
  // The corners lie outside the switch.
  EXPECT_EQ(rows[1 + 3], 0);
}

}  // namespace
}  // namespace tovik

/*
 * Checks the merging of colour and mask on two-pixel images, then reads the real icon from the
 * test program's own resources.
 */
#include "platform/win32/icon_pixels.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(IconPixels, ColourTurnsToRgbaAndTheMaskGivesAlphaOnlyWhenNoPixelHasAny) {
  // The second pixel's 128 is enough to set the mask aside: the first stays at 0, though its black
  // mask would make it opaque.
  const std::vector<std::uint8_t> with_alpha = {1, 2, 3, 0, 4, 5, 6, 128};
  const std::vector<std::uint8_t> mask = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(icon_rgba(with_alpha, mask), (std::vector<std::uint8_t>{3, 2, 1, 0, 6, 5, 4, 128}));

  const std::vector<std::uint8_t> no_alpha = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(icon_rgba(no_alpha, mask), (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 0}));
}

// The program's icon, read back from the resources this test carries.
TEST(IconPixels, ReadsTheProgramsIconAtTheSystemIconSize) {
  std::optional<IconPixels> icon = read_app_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_GT(icon->width, 0u);
  EXPECT_EQ(icon->width, icon->height);
  ASSERT_EQ(icon->rgba.size(), std::size_t{icon->width} * icon->height * 4);
  // Byte offset of the centre pixel; at 32 by 32 it is (16 * 32 + 16) * 4 = 2112, and its alpha
  // lies 3 bytes on.
  const std::size_t middle = (std::size_t{icon->height} / 2 * icon->width + icon->width / 2) * 4;
  EXPECT_EQ(icon->rgba[3], 0) << "a rounded corner is transparent";
  EXPECT_EQ(icon->rgba[middle + 3], 255);
}

}  // namespace
}  // namespace tovik

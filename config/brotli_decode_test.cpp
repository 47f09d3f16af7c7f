/*
 * Decodes the embedded page once as it is, then spoils either the stream or the stated size and
 * expects a refusal each time.
 */
#include "config/brotli_decode.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/embedded_assets.h"

namespace tovik {
namespace {

TEST(BrotliDecode, RefusesStreamsThatDoNotMatchTheirPlainSizeExactly) {
  const EmbeddedAsset& page = find_embedded_asset("/index.html");
  const std::vector<std::uint8_t> whole(page.brotli.begin(), page.brotli.end());
  // Shows first that the untouched stream decodes, so each refusal below comes from the change
  // made to it.
  ASSERT_TRUE(brotli_decode(whole, page.plain_size).has_value());

  std::vector<std::uint8_t> trailing = whole;
  trailing.push_back(0);
  const std::vector<std::uint8_t> truncated(whole.begin(), whole.end() - 1);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stream;
    std::size_t plain_size;
  };
  // With a size one too small, the spare byte gives exactly the room the page needs, so only the
  // size comparison refuses it.
  const Case cases[] = {
      {"trailing data", trailing, page.plain_size},
      {"truncated stream", truncated, page.plain_size},
      {"empty stream", {}, page.plain_size},
      {"plain size too small", whole, page.plain_size - 1},
      {"plain size too large", whole, page.plain_size + 1},
      {"not brotli", {0xff, 0xff, 0xff, 0xff}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(brotli_decode(c.stream, c.plain_size).has_value());
  }
}

}  // namespace
}  // namespace tovik

/*
 * Finds page files by exact key, with the page itself as the answer to any other path, and unpacks
 * them. A missing page or a damaged stream ends the process.
 */
#include "config/embedded_assets.h"

#include <algorithm>
#include <string>

#include "config/brotli_decode.h"
#include "platform/fatal.h"

namespace tovik {

namespace {

constexpr std::string_view page_key = "/index.html";

// Returns a pointer into the caller's table, or null when no key is equal.
const EmbeddedAsset* find_exact(std::span<const EmbeddedAsset> assets, std::string_view key) {
  const auto found = std::ranges::find(assets, key, &EmbeddedAsset::key);
  return found == assets.end() ? nullptr : &*found;
}

}  // namespace

// "/missing.js" yields "/index.html"; null is left only for a table without the page.
const EmbeddedAsset* find_embedded_asset(std::span<const EmbeddedAsset> assets, std::string_view path) {
  if (const EmbeddedAsset* asset = find_exact(assets, path)) return asset;
  return find_exact(assets, page_key);
}

// Searches the built-in table.
const EmbeddedAsset& find_embedded_asset(std::string_view path) {
  if (const EmbeddedAsset* asset = find_embedded_asset(embedded_assets(), path)) return *asset;
  fatal("the embedded page files have no /index.html");
}

std::string decompress_asset(const EmbeddedAsset& asset) {
  auto plain = brotli_decode(asset.brotli, asset.plain_size);
  if (!plain) {
    fatal("the embedded page file " + std::string(asset.key) + " does not decompress");
  }
  return std::move(*plain);
}

}  // namespace tovik

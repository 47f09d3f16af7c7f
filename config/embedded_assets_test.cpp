/*
 * Checks the embedded table against the page's build output and against itself. Files are unpacked
 * and compared byte for byte with those on disk, then searched for the names of other files, so
 * that a missing, extra or unreferenced entry fails. The remaining tests check the kinds of file,
 * their content types and the lookup by path.
 */
#include "config/embedded_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace tovik {
namespace {

namespace fs = std::filesystem;

// The page's build output that the table was made from.
fs::path web_dist() {
  const char* dist = std::getenv("TOVIK_WEB_DIST");
  // A path must not be made from a null pointer, so an unset variable gives an empty path, which
  // the first test reports.
  return dist == nullptr ? fs::path() : fs::path(dist);
}

// Binary mode keeps line endings as they are, which the comparison by bytes needs. A file that
// cannot be opened reads as empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool has_key(std::string_view key) {
  return std::ranges::any_of(embedded_assets(), [&](const EmbeddedAsset& a) { return a.key == key; });
}

// The other page files that a file names: the HTML page's src and href, the
// scripts' static and dynamic imports, the style sheet's url(). Addresses of
// other origins and data addresses are not page files.
std::set<std::string> references(const EmbeddedAsset& asset) {
  static const std::regex pattern(
      R"re((?:\b(?:src|href)=|\bfrom\s*|\bimport\s*\(?\s*|url\(\s*)["'`]?((?:\.{1,2}/|/)[^"'`)\s]+))re");
  // Kept in a variable because the regex iterators point into it for the whole loop.
  const std::string text = decompress_asset(asset);
  const fs::path base = fs::path(std::string(asset.key)).parent_path();
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
       ++it) {
    const std::string target = (*it)[1];
    // A relative target is resolved against the folder of the file that names it: "./b.js" in
    // "/assets/a.js" becomes "/assets/b.js", the form in which keys are written.
    found.insert(target.starts_with("/") ? target : (base / target).lexically_normal().generic_string());
  }
  return found;
}

TEST(EmbeddedAssets, EveryStreamDecompressesToTheBuiltFileAndTheTableHoldsEveryBuiltFile) {
  ASSERT_FALSE(web_dist().empty()) << "TOVIK_WEB_DIST names the page's build output";
  std::set<std::string> built;
  for (const auto& entry : fs::recursive_directory_iterator(web_dist())) {
    if (entry.is_regular_file()) {
      // The leading slash turns a path relative to the output folder into a key: "index.html"
      // becomes "/index.html".
      built.insert("/" + entry.path().lexically_relative(web_dist()).generic_string());
    }
  }
  std::set<std::string> keys;
  for (const EmbeddedAsset& asset : embedded_assets()) {
    SCOPED_TRACE(asset.key);
    keys.insert(std::string(asset.key));
    const std::string plain = decompress_asset(asset);
    EXPECT_EQ(plain.size(), asset.plain_size);
    // The key loses its slash first, since joining an absolute path would replace the folder.
    // Comparing inside EXPECT_TRUE keeps whole files out of a failure message.
    EXPECT_TRUE(plain == read_file(web_dist() / asset.key.substr(1)));
  }
  // Equal sets work in both directions: a built file without an entry fails, and so does an entry
  // without a built file.
  EXPECT_EQ(keys, built);
}

TEST(EmbeddedAssets, EveryReferenceNamesAKeyAndEveryFileButThePageIsReferenced) {
  std::set<std::string> referenced;
  for (const EmbeddedAsset& asset : embedded_assets()) {
    for (const std::string& target : references(asset)) {
      SCOPED_TRACE(std::string(asset.key) + " -> " + target);
      EXPECT_TRUE(has_key(target));
      referenced.insert(target);
    }
  }
  for (const EmbeddedAsset& asset : embedded_assets()) {
    SCOPED_TRACE(asset.key);
    // Both sides are flags: each file must be referenced, except the page, which must not be.
    EXPECT_EQ(referenced.contains(std::string(asset.key)), asset.key != "/index.html");
  }
}

TEST(EmbeddedAssets, PageHasOneScriptModuleOneStyleSheetAndThreeBindingModules) {
  // A multiset, so a second file of the same kind changes the result instead of vanishing.
  std::multiset<std::string> kinds;
  for (const EmbeddedAsset& asset : embedded_assets()) {
    static const std::regex hashed(R"(/assets/([a-z]+)-[A-Za-z0-9_-]+\.(js|css))");
    std::cmatch match;
    if (std::regex_match(asset.key.begin(), asset.key.end(), match, hashed)) {
      // Leaves out the changing part of the name: "/assets/index-Ab12.js" counts as "index.js". A
      // key of any other form is kept whole below, so an unexpected file shows up by name.
      kinds.insert(match[1].str() + "." + match[2].str());
    } else {
      kinds.insert(std::string(asset.key));
    }
  }
  EXPECT_EQ(kinds, (std::multiset<std::string>{"/index.html", "index.js", "index.css", "window.js",
                                               "autostart.js", "opener.js"}));
}

TEST(EmbeddedAssets, ContentTypeFollowsTheFileKind) {
  for (const EmbeddedAsset& asset : embedded_assets()) {
    SCOPED_TRACE(asset.key);
    const std::string extension = fs::path(std::string(asset.key)).extension().string();
    const std::string_view expected = extension == ".html" ? "text/html; charset=utf-8"
                                      : extension == ".js" ? "text/javascript; charset=utf-8"
                                                           : "text/css; charset=utf-8";
    EXPECT_EQ(asset.content_type, expected);
  }
}

TEST(EmbeddedAssets, LookupIsExactAndAnythingElseAnswersThePage) {
  for (const EmbeddedAsset& asset : embedded_assets()) {
    // Compares addresses, so a key that occurred twice would fail at its second entry.
    EXPECT_EQ(&find_embedded_asset(asset.key), &asset);
  }
  // Near misses of real keys: no leading slash, other case, a trailing slash, a parent step and a
  // query. None is normalized before the lookup.
  const char* const not_keys[] = {
      "",         "/",           "index.html",     "/INDEX.HTML",    "/index.html/",
      "/assets/", "/missing.js", "/../index.html", "/index.html?x=1"};
  for (const char* path : not_keys) {
    SCOPED_TRACE(path);
    EXPECT_EQ(find_embedded_asset(path).key, "/index.html");
  }
}

}  // namespace
}  // namespace tovik

/*
 * Compares the generated context with values written out by hand. The show overloads turn each
 * setting into text, so that one table can hold flags, numbers, strings and unset options, and one
 * loop can compare them all. Two further tests cover the joined policy, and the page files and
 * icon as both ways of building the context give them.
 */
#include "config/context.h"

#include <gtest/gtest.h>

#include <string>

namespace tovik {
namespace {

// Meant for real flags: a string literal would also pick this overload, because a pointer converts
// to bool before it converts to a string_view.
std::string show(bool value) { return value ? "yes" : "no"; }
std::string show(std::string_view value) { return std::string(value); }
// Drops the trailing zeros but keeps the point: 340 becomes "340.000000" and then "340.", while
// 0.5 becomes "0.5". The expected texts in the table therefore end in a point.
std::string show(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  return text;
}
// Stands after the plain overloads because it calls them for the held value, and those for double
// and std types are found only if declared earlier.
template <typename T>
std::string show(const std::optional<T>& value) {
  return value ? show(*value) : "unset";
}

TEST(GeneratedContext, ValuesAreThoseOfTheBuiltInConfiguration) {
  const Context context = generated_context(embedded_assets());
  const Identity& id = context.identity;
  const WindowConfig& w = context.window;
  struct Row {
    const char* item;
    std::string actual;
    std::string expected;
  };
  const Row rows[] = {
      {"product name", show(id.product_name), "Tovik"},
      {"version", show(id.version), "0.2.0"},
      {"identifier", show(id.identifier), "app.tovik.desktop"},
      {"label", show(w.label), "main"},
      {"created at start-up", show(w.create), "yes"},
      {"address", show(w.url), "index.html"},
      {"title", show(w.title), "Tovik"},
      {"inner width", show(w.width), "340."},
      {"inner height", show(w.height), "560."},
      {"x", show(w.x), "unset"},
      {"y", show(w.y), "unset"},
      {"centred", show(w.center), "no"},
      {"minimum width", show(w.min_width), "unset"},
      {"minimum height", show(w.min_height), "unset"},
      {"maximum width", show(w.max_width), "unset"},
      {"maximum height", show(w.max_height), "unset"},
      {"keep inside the monitor", show(w.prevent_overflow), "no"},
      {"resizable", show(w.resizable), "no"},
      {"maximizable", show(w.maximizable), "yes"},
      {"minimizable", show(w.minimizable), "yes"},
      {"closable", show(w.closable), "yes"},
      {"visible when created", show(w.visible), "no"},
      {"decorations", show(w.decorations), "no"},
      {"shadow", show(w.shadow), "yes"},
      {"always on top", show(w.always_on_top), "yes"},
      {"always at the bottom", show(w.always_on_bottom), "no"},
      {"skip the taskbar", show(w.skip_taskbar), "yes"},
      {"focused when created", show(w.focus), "yes"},
      {"focusable", show(w.focusable), "yes"},
      {"full screen", show(w.fullscreen), "no"},
      {"maximized", show(w.maximized), "no"},
      {"transparent", show(w.transparent), "no"},
      {"content protection", show(w.content_protected), "no"},
      {"theme", show(w.theme), "unset"},
      {"background colour", show(w.background_color), "unset"},
      {"window class name", show(w.window_class_name), "unset"},
      {"parent window", show(w.parent), "unset"},
      {"window effects", show(w.window_effects), "unset"},
      {"shell handles dropped files", show(w.drag_drop_enabled), "yes"},
      {"user agent", show(w.user_agent), "unset"},
      {"extra web view arguments", show(w.additional_browser_args), "unset"},
      {"proxy", show(w.proxy_url), "unset"},
      {"data folder", show(w.data_directory), "unset"},
      {"private browsing", show(w.incognito), "no"},
      {"developer tools", show(w.devtools), "no"},
      {"web view accelerator keys", show(w.browser_accelerator_keys), "yes"},
      {"zoom by keyboard", show(w.zoom_hotkeys_enabled), "no"},
      {"link preview", show(w.allow_link_preview), "yes"},
      {"form autofill", show(w.autofill), "yes"},
      {"page scripts", show(w.javascript_enabled), "yes"},
      {"https form of the origin", show(w.use_https_scheme), "no"},
  };
  for (const Row& row : rows) {
    // EXPECT rather than ASSERT, so one run reports all the settings that differ, each by its item
    // name.
    EXPECT_EQ(row.actual, row.expected) << row.item;
  }
  EXPECT_NE(id.description.find("SwitchBot"), std::string_view::npos);
}

TEST(GeneratedContext, PolicyIsTheDirectivesInOrderJoinedBySemicolonAndSpace) {
  // An empty file list is enough here, since the policy does not depend on the page files.
  EXPECT_EQ(generated_context({}).csp,
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "connect-src 'self'");
}

TEST(GeneratedContext, HoldsThePageFilesUnchangedAndA32PixelWindowIcon) {
  const auto assets = embedded_assets();
  // The same checks run for both builders, so the larger stack must make no difference to the
  // result.
  for (const Context& context : {generated_context(assets), build_context_on_large_stack(assets)}) {
    // Compares addresses, not contents: the context must view the very table it was given, not a
    // copy.
    EXPECT_EQ(context.assets.data(), assets.data());
    EXPECT_EQ(context.assets.size(), assets.size());
    ASSERT_TRUE(context.default_window_icon.has_value());
    const WindowIcon& icon = *context.default_window_icon;
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    // Must hold before the pixels are indexed: 32 rows of 32 pixels at 4 bytes each are 4096
    // bytes.
    ASSERT_EQ(icon.rgba.size(), std::size_t{32} * 32 * 4);
    // Rounded corners are transparent; the middle is opaque.
    EXPECT_EQ(icon.rgba[3], 0);
    // The alpha byte of row 16, column 16: pixel 16 * 32 + 16 = 528 starts at byte 2112, and its
    // alpha is byte 2115.
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);
  }
}

}  // namespace
}  // namespace tovik

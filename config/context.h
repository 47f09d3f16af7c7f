// The built-in configuration that the application shell is started with: the
// program's identity, its one window, the content security policy, the page
// files and the window icon. Every value is a constant of the program, so
// putting the context together cannot fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "config/embedded_assets.h"

namespace tovik {

struct Identity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
};

// The one window, "main". Settings left unset are the shell's defaults; the
// program relies on the label, address, size, not resizable, hidden at
// creation, undecorated, always on top, no taskbar button, focusable and
// persistent storage (not incognito).
struct WindowConfig {
  std::string_view label;
  bool create;
  std::string_view url;
  std::string_view title;
  double width;
  double height;
  std::optional<double> x;
  std::optional<double> y;
  bool center;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  bool prevent_overflow;
  bool resizable;
  bool maximizable;
  bool minimizable;
  bool closable;
  bool visible;
  bool decorations;
  bool shadow;
  bool always_on_top;
  bool always_on_bottom;
  bool skip_taskbar;
  bool focus;
  bool focusable;
  bool fullscreen;
  bool maximized;
  bool transparent;
  bool content_protected;
  std::optional<std::string_view> theme;
  std::optional<std::string_view> background_color;
  std::optional<std::string_view> window_class_name;
  std::optional<std::string_view> parent;
  std::optional<std::string_view> window_effects;
  bool drag_drop_enabled;
  std::optional<std::string_view> user_agent;
  std::optional<std::string_view> additional_browser_args;
  std::optional<std::string_view> proxy_url;
  std::optional<std::string_view> data_directory;
  bool incognito;
  bool devtools;
  bool browser_accelerator_keys;
  bool zoom_hotkeys_enabled;
  bool allow_link_preview;
  bool autofill;
  bool javascript_enabled;
  // False: the page's origin is the shell's plain-http (or custom scheme) form.
  bool use_https_scheme;
};

// Straight RGBA pixels, row by row from the top.
struct WindowIcon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width;
  std::uint32_t height;
};

struct Context {
  Identity identity;
  WindowConfig window;
  // The directives in order, joined by "; ".
  std::string_view csp;
  std::span<const EmbeddedAsset> assets;
  std::optional<WindowIcon> default_window_icon;
};

// The context for the given page files, which it holds unchanged.
Context generated_context(std::span<const EmbeddedAsset> assets);

// generated_context on a thread of its own with an 8 MiB stack, waited for.
// Ends the process when that thread cannot be started.
Context build_context_on_large_stack(std::span<const EmbeddedAsset> assets);

}  // namespace tovik

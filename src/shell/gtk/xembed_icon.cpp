/*
 * Shows a tray icon through GtkStatusIcon, passes its mouse signals to the spec's callback as
 * TrayEvents, and opens the menu on the releases that ask for it. start_xembed_icon returns before
 * a tray has necessarily taken the icon, since embedding needs the main context to run;
 * wait_until_embedded runs it and reports the outcome. The signal handlers hold a bare pointer to
 * the XembedIcon, so the object can be neither copied nor moved, and its destructor disconnects
 * them before letting the icon go.
 */
#include "shell/gtk/xembed_icon.h"

#include <optional>

// GtkStatusIcon is deprecated, yet it is GTK 3's only XEmbed tray icon.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace tovik {
namespace {

std::optional<MouseButton> mouse_button(guint button) {
  switch (button) {
    case 1:
      return MouseButton::left;
    case 2:
      return MouseButton::middle;
    case 3:
      return MouseButton::right;
    default:
      return std::nullopt;
  }
}

// The caller owns the returned reference. g_bytes_new copies the pixels, so the image may go away
// afterwards, and the pixbuf holds its own reference to the bytes. Rows are packed without
// padding: an image 32 pixels wide has a stride of 128 bytes.
GdkPixbuf* pixbuf_of(const RgbaImage& image) {
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                static_cast<int>(image.height), static_cast<int>(image.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace

class XembedIcon {
 public:
  // The menu is borrowed and must outlive the icon; null means that no click opens one. A null
  // image leaves the icon without a pixbuf.
  XembedIcon(const TrayIconSpec& spec, const RgbaImage* image, GtkTrayMenu* menu)
      : on_event_(spec.on_icon_event),
        menu_(menu),
        menu_on_left_click_(spec.menu_on_left_click),
        icon_(gtk_status_icon_new()) {
    if (image != nullptr) {
      GdkPixbuf* pixbuf = pixbuf_of(*image);
      gtk_status_icon_set_from_pixbuf(icon_, pixbuf);
      g_object_unref(pixbuf);
    }
    gtk_status_icon_set_name(icon_, spec.id.c_str());
    gtk_status_icon_set_tooltip_text(icon_, spec.tooltip.c_str());
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(&XembedIcon::on_press), this);
    g_signal_connect(icon_, "button-release-event", G_CALLBACK(&XembedIcon::on_release), this);
    gtk_status_icon_set_visible(icon_, TRUE);
  }
  ~XembedIcon() {
    // Unreferencing need not destroy the icon while something else holds it, and a later signal
    // would then reach a deleted XembedIcon.
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
  }
  XembedIcon(const XembedIcon&) = delete;
  XembedIcon& operator=(const XembedIcon&) = delete;

  bool embedded() const { return gtk_status_icon_is_embedded(icon_) != FALSE; }

 private:
  // The icon's own rectangle in GTK's logical pixels; the pointer's position
  // when the icon cannot say where it is.
  IconRect rect_of(const GdkEventButton* event) const {
    GdkRectangle area{};
    if (gtk_status_icon_get_geometry(icon_, nullptr, &area, nullptr)) {
      return IconRect{.position = LogicalPosition{double(area.x), double(area.y)},
                      .size = LogicalSize{double(area.width), double(area.height)}};
    }
    return IconRect{.position = LogicalPosition{event->x_root, event->y_root}, .size = LogicalSize{0, 0}};
  }

  void deliver(TrayEventKind kind, ButtonState state, const GdkEventButton* event) const {
    // Buttons above 3, such as the side buttons of a mouse, have no MouseButton and are dropped.
    auto button = mouse_button(event->button);
    if (!button || !on_event_) return;
    on_event_(TrayEvent{.kind = kind, .button = *button, .state = state, .rect = rect_of(event)});
  }

  // GtkStatusIcon's own "activate" fires on the press; the program acts on
  // the release, so presses are passed on as such and nothing more.
  static gboolean on_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) noexcept {
    auto* icon = static_cast<XembedIcon*>(self);
    if (event->type == GDK_BUTTON_PRESS) {
      icon->deliver(TrayEventKind::click, ButtonState::down, event);
    } else if (event->type == GDK_2BUTTON_PRESS) {
      // GDK reports the second press of a double click first as a plain press and then as this
      // type, so the callback sees down, up, down, double_click, up. A triple press matches
      // neither branch.
      icon->deliver(TrayEventKind::double_click, ButtonState::down, event);
    }
    // TRUE stops GtkStatusIcon from going on to emit its own "activate" or "popup-menu".
    return TRUE;
  }

  static gboolean on_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) noexcept {
    auto* icon = static_cast<XembedIcon*>(self);
    icon->deliver(TrayEventKind::click, ButtonState::up, event);
    // The callback has already had the release by now, so the menu opens after whatever it did.
    bool opens_menu = event->button == 3 || (event->button == 1 && icon->menu_on_left_click_);
    if (opens_menu && icon->menu_ != nullptr) {
      gtk_menu_popup_at_pointer(icon->menu_->gtk_menu(), reinterpret_cast<GdkEvent*>(event));
    }
    return TRUE;
  }

  std::function<void(const TrayEvent&)> on_event_;
  GtkTrayMenu* menu_;
  bool menu_on_left_click_;
  GtkStatusIcon* icon_;
};

// Defined here because the header only declares XembedIcon, and deleting an incomplete type would
// not run its destructor.
void XembedIconDeleter::operator()(XembedIcon* icon) const { delete icon; }

XembedIconPtr start_xembed_icon(const TrayIconSpec& spec, const RgbaImage* image, GtkTrayMenu* menu) {
  return XembedIconPtr(new XembedIcon(spec, image, menu));
}

// Other sources of the default context are dispatched during the wait, so unrelated callbacks can
// run inside this call. With a limit of zero it only reports the present state.
bool wait_until_embedded(XembedIcon& icon, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!icon.embedded()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    // Sleeps 20 ms between rounds instead of spinning, so a false result can come about that much
    // after the limit.
    if (!icon.embedded()) g_usleep(20000);
  }
  return true;
}

}  // namespace tovik

G_GNUC_END_IGNORE_DEPRECATIONS

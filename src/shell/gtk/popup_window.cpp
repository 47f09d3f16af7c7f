/*
 * Drives a GTK toplevel window for portable code that measures in physical pixels. Sizes and
 * positions are divided by the integer scale on their way to GTK, and monitor areas are multiplied
 * by it on their way back. Static signal handlers turn GTK's focus, close and destroy signals into
 * WindowEvents for the one sink given at construction. The public calls first check window_: while
 * it is set, this object holds a reference to the widget; after GTK destroys the window it is
 * null, and they answer nullopt or false.
 */
#include "shell/gtk/popup_window.h"

#include <gdk/gdkx.h>

#include <cmath>

namespace tovik {
namespace {

// Rounds to the nearest logical pixel, halves away from zero: at scale 2, 801 becomes 400.5 and
// then 401, and -3 becomes -2. The double parameter keeps the fraction that an integer division
// would drop.
int to_logical(double physical, int scale) { return static_cast<int>(std::lround(physical / scale)); }

void set_icon(GtkWindow* window, const RgbaImage& icon) {
  // The pixbuf below reads width * 4 bytes for each row, so the buffer must match exactly: a 32 by
  // 32 icon needs 4096 bytes. Any other icon is skipped and the window goes without.
  if (icon.width == 0 || icon.height == 0 ||
      icon.pixels.size() != std::size_t{icon.width} * icon.height * 4) {
    return;
  }
  // g_bytes_new copies the pixels, so the pixbuf does not depend on how long the settings live.
  GBytes* bytes = g_bytes_new(icon.pixels.data(), icon.pixels.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

}  // namespace

GtkPopupWindow::GtkPopupWindow(const WindowSettings& settings, GtkWidget* content, EventSink on_event)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), on_event_(std::move(on_event)) {
  // This object's own reference, beside the one GTK keeps for a toplevel. It is given back once,
  // either in on_destroy or in the destructor.
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_decorated(window_, settings.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(window_, settings.resizable ? TRUE : FALSE);
  gtk_window_set_keep_above(window_, settings.always_on_top ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(window_, settings.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(window_, settings.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_focus_on_map(window_, settings.focus ? TRUE : FALSE);
  if (settings.icon) set_icon(window_, *settings.icon);
  // The configured size is already logical and is not divided by the scale, unlike the arguments
  // of set_size.
  const int width = static_cast<int>(std::lround(settings.width));
  const int height = static_cast<int>(std::lround(settings.height));
  gtk_widget_set_size_request(GTK_WIDGET(window_), width, height);
  gtk_window_set_default_size(window_, width, height);
  gtk_container_add(GTK_CONTAINER(window_), content);
  gtk_widget_show(content);

  // The handlers receive a bare pointer to this object, so they must be disconnected before it
  // goes away.
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  // Realized now, so that it has an X window and a scale before it is shown.
  gtk_widget_realize(GTK_WIDGET(window_));
}

GtkPopupWindow::~GtkPopupWindow() {
  if (window_ != nullptr) {
    // Disconnecting comes first: otherwise the destroy below would run on_destroy, which drops the
    // reference and clears window_ before the last line uses it. It also means that the sink hears
    // no destroyed event from here.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
  }
}

gboolean GtkPopupWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkPopupWindow*>(self)->on_event_(WindowEvent{WindowEventKind::focus_changed, true});
  // FALSE lets GTK's own focus handling run as well.
  return FALSE;
}

gboolean GtkPopupWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkPopupWindow*>(self)->on_event_(WindowEvent{WindowEventKind::focus_changed, false});
  return FALSE;
}

// GTK's own handling of a close request destroys the window, and with it the
// popup for good; the shell's handling here hides it, as Escape does, so that
// the next click on the icon shows it again.
gboolean GtkPopupWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkPopupWindow*>(data);
  // The sink is told before the window is hidden, so a listener still sees it as it was when the
  // request came.
  self->on_event_(WindowEvent{WindowEventKind::close_requested, false});
  (void)self->hide();
  // TRUE stops the default handler, which would destroy the window.
  return TRUE;
}

void GtkPopupWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkPopupWindow*>(data);
  // Sent while window_ is still set, so alive() is still true inside the listeners; the calls
  // start to answer nullopt or false only after the last line here.
  self->on_event_(WindowEvent{WindowEventKind::destroyed, false});
  g_signal_handlers_disconnect_by_data(self->window_, self);
  g_object_unref(self->window_);
  self->window_ = nullptr;
}

std::optional<bool> GtkPopupWindow::is_visible() {
  if (window_ == nullptr) return std::nullopt;
  return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
}

std::optional<double> GtkPopupWindow::scale_factor() {
  if (window_ == nullptr) return std::nullopt;
  return gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

std::optional<MonitorInfo> GtkPopupWindow::monitor_at(int32_t x, int32_t y) {
  if (window_ == nullptr) return std::nullopt;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  // Only a monitor that holds the point counts: GDK's own lookup would fall
  // back to the nearest one.
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    // Physical edges in 64 bits, so that the products cannot overflow. A monitor at x 0, 1920 wide
    // at scale 2, spans 0 to 3840.
    const int64_t left = int64_t{geometry.x} * scale, top = int64_t{geometry.y} * scale;
    const int64_t right = left + int64_t{geometry.width} * scale,
                  bottom = top + int64_t{geometry.height} * scale;
    // Left and top edges belong to the monitor, right and bottom do not: in that example 3839 is
    // inside, and 3840 is left to a neighbour.
    if (x < left || x >= right || y < top || y >= bottom) continue;
    GdkRectangle area;
    // The search uses the whole monitor, but the answer is the part free of panels, so a point on
    // a panel still finds its monitor.
    gdk_monitor_get_workarea(monitor, &area);
    return MonitorInfo{WorkArea{area.x * scale, area.y * scale, static_cast<uint32_t>(area.width * scale),
                                static_cast<uint32_t>(area.height * scale)},
                       static_cast<double>(scale)};
  }
  return std::nullopt;
}

bool GtkPopupWindow::set_size(uint32_t width, uint32_t height) {
  if (window_ == nullptr) return false;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  const int w = to_logical(width, scale), h = to_logical(height, scale);
  // Not resizable: GTK keeps such a window at its size request.
  gtk_widget_set_size_request(GTK_WIDGET(window_), w, h);
  gtk_window_resize(window_, w, h);
  return true;
}

bool GtkPopupWindow::set_position(int32_t x, int32_t y) {
  if (window_ == nullptr) return false;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  gtk_window_move(window_, to_logical(x, scale), to_logical(y, scale));
  return true;
}

bool GtkPopupWindow::show() {
  if (window_ == nullptr) return false;
  gtk_widget_show(GTK_WIDGET(window_));
  return true;
}

bool GtkPopupWindow::hide() {
  if (window_ == nullptr) return false;
  gtk_widget_hide(GTK_WIDGET(window_));
  return true;
}

bool GtkPopupWindow::set_focus() {
  if (window_ == nullptr) return false;
  // A tray activation over D-Bus carries no X event time; the server's
  // current time keeps the window manager's focus-stealing guard from
  // refusing the request.
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  guint32 time = gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window) ? gdk_x11_get_server_time(gdk_window)
                                                                        : GDK_CURRENT_TIME;
  gtk_window_present_with_time(window_, time);
  return true;
}

}  // namespace tovik

// Window "main" as a GtkWindow: undecorated, not resizable, above the others,
// without taskbar or pager entry, hidden until shown. GTK speaks logical
// pixels with an integer scale; the portable code speaks physical ones.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "lib/shell/app_services.h"
#include "lib/shell/app_shell.h"

namespace tovik {

class GtkPopupWindow : public Window {
 public:
  using EventSink = std::function<void(const WindowEvent&)>;

  // Takes the content widget; the window is created hidden.
  GtkPopupWindow(const WindowSettings& settings, GtkWidget* content, EventSink on_event);
  ~GtkPopupWindow() override;
  GtkPopupWindow(const GtkPopupWindow&) = delete;
  GtkPopupWindow& operator=(const GtkPopupWindow&) = delete;

  std::optional<bool> is_visible() override;
  std::optional<double> scale_factor() override;
  std::optional<MonitorInfo> monitor_at(int32_t x, int32_t y) override;
  bool set_size(uint32_t width, uint32_t height) override;
  bool set_position(int32_t x, int32_t y) override;
  bool show() override;
  bool hide() override;
  bool set_focus() override;

  // False once the window has been destroyed. A close request (Alt+F4, the
  // window manager's close) only hides it.
  bool alive() const { return window_ != nullptr; }

 private:
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  GtkWindow* window_ = nullptr;
  EventSink on_event_;
};

}  // namespace tovik

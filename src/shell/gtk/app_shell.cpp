// The GTK application shell: GTK on X11, window "main" with its web view
// created hidden when the loop starts, then the setup hook, then the loop.
#include "lib/shell/app_shell.h"

#include <gtk/gtk.h>

#include "lib/shell/post_to_main.h"
#include "platform/fatal.h"
#include "shell/gtk/popup_window.h"
#include "shell/gtk/web_view.h"

namespace tovik {
namespace {

class GtkApp : public App, public AppServices {
 public:
  GtkApp(ShellContext context, SetupHook setup, std::vector<WindowEventListener> listeners,
         const MakeMessageHandler& make_message_handler)
      : setup_(std::move(setup)), listeners_(std::move(listeners)) {
    host_.context = std::move(context);
    host_.on_message = make_message_handler(*this, app_origin);
  }

  int run() override {
    WebKitWebView* view = create_web_view(host_);
    window_ = std::make_unique<GtkPopupWindow>(host_.context.window, GTK_WIDGET(view),
                                               [this](const WindowEvent& e) {
                                                 for (auto& listener : listeners_) listener(*window_, e);
                                               });
    if (setup_) {
      Result<Done, SystemError> setup = setup_(*this);
      if (!setup) fatal("error while setting up Tovik: " + setup.error().message);
    }
    running_ = true;
    gtk_main();
    running_ = false;
    clean_up();
    return exit_code_;
  }

  Window* window(std::string_view label) override {
    if (window_ == nullptr || !window_->alive() || label != host_.context.window.label) return nullptr;
    return window_.get();
  }

  bool request_exit(int code) override {
    if (!running_) return false;
    exit_code_ = code;
    // Queued, so that the handler that asked returns first.
    post_to_main([] { gtk_main_quit(); });
    return true;
  }

  [[noreturn]] void exit_now(int code) override {
    clean_up();
    end_process(code);
  }

 private:
  // What must get out before the process ends at once: the replies still
  // queued on the session bus (the tray menu's answer to the quit click,
  // among them). The page's storage lives in WebKit's own processes, which
  // keep it when this one ends.
  static void clean_up() {
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
  }

  WebViewHost host_;
  std::unique_ptr<GtkPopupWindow> window_;
  SetupHook setup_;
  std::vector<WindowEventListener> listeners_;
  bool running_ = false;
  int exit_code_ = 0;
};

}  // namespace

Result<std::unique_ptr<App>, SystemError> make_app(ShellContext context, SetupHook setup,
                                                   std::vector<WindowEventListener> listeners,
                                                   const MakeMessageHandler& make_message_handler) {
  // A Wayland client cannot place its own window by the tray icon; on a
  // Wayland desktop the program runs through XWayland.
  gdk_set_allowed_backends("x11");
  prepare_web_view_environment();
  if (!gtk_init_check(nullptr, nullptr)) {
    return SystemError{"cannot open the X11 display"};
  }
  std::unique_ptr<App> app = std::make_unique<GtkApp>(std::move(context), std::move(setup),
                                                      std::move(listeners), make_message_handler);
  return app;
}

}  // namespace tovik

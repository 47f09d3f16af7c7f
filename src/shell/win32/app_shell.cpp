// The Win32 application shell: window "main" created hidden with its web
// view loading the page when the loop starts, then the setup hook, then the
// message loop.
#include "lib/shell/app_shell.h"

#include <windows.h>

#include <objbase.h>

#include "lib/shell/post_to_main.h"
#include "platform/fatal.h"
#include "shell/win32/main_thread.h"
#include "shell/win32/message_box.h"
#include "shell/win32/popup_window.h"
#include "shell/win32/tray_cleanup.h"
#include "shell/win32/web_view.h"

namespace tovik {
namespace {

class Win32App : public App, public AppServices {
 public:
  Win32App(ShellContext context, SetupHook setup, std::vector<WindowEventListener> listeners,
           const MakeMessageHandler& make_message_handler, WebView2Runtime runtime)
      : setup_(std::move(setup)), listeners_(std::move(listeners)), runtime_(runtime) {
    host_.context = std::move(context);
    host_.on_message = make_message_handler(*this, app_origin);
  }

  int run() override {
    // The window's first events (its sizing) come while it is being made,
    // before the listeners can be handed it.
    window_ = std::make_unique<Win32PopupWindow>(host_.context.window, [this](const WindowEvent& e) {
      if (window_ == nullptr) return;
      for (auto& listener : listeners_) listener(*window_, e);
    });
    if (window_->handle() == nullptr) fatal("error while creating the window \"main\"");
    // A GUI program's user never sees its standard error: a failure of the
    // web view, at start or later, is shown before the program ends.
    content_ = start_web_view(runtime_, host_, window_->handle(), [](const std::string& failure) {
      show_start_up_message("Tovik cannot show its window: " + failure + webview2_failure_advice);
      fatal("error while creating the web view of the window \"main\": " + failure);
    });
    window_->set_content(content_.get());
    if (setup_) {
      Result<Done, SystemError> setup = setup_(*this);
      if (!setup) fatal("error while setting up Tovik: " + setup.error().message);
    }
    running_ = true;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    running_ = false;
    clean_up();
    return exit_code_;
  }

  Window* window(std::string_view label) override {
    if (window_ == nullptr || window_->handle() == nullptr || label != host_.context.window.label)
      return nullptr;
    return window_.get();
  }

  bool request_exit(int code) override {
    if (!running_) return false;
    exit_code_ = code;
    // Queued, so that the handler that asked returns first.
    post_to_main([] { PostQuitMessage(0); });
    return true;
  }

  [[noreturn]] void exit_now(int code) override {
    clean_up();
    end_process(code);
  }

 private:
  // The process ends without running destructors: the tray icon is taken
  // out of the notification area here, or it would stay there until the
  // pointer passes over it. The popup goes too; then the web view is
  // closed, and its browser process, which writes the page's storage,
  // awaited.
  void clean_up() {
    remove_tray_icons();
    if (window_ != nullptr) (void)window_->hide();
    if (content_ != nullptr) content_->close();
  }

  WebViewHost host_;
  std::unique_ptr<Win32PopupWindow> window_;
  std::unique_ptr<PopupWebView> content_;
  SetupHook setup_;
  std::vector<WindowEventListener> listeners_;
  WebView2Runtime runtime_;
  bool running_ = false;
  int exit_code_ = 0;
};

// Sizes and positions in physical pixels on every monitor, as the placement
// arithmetic expects; the manifest declares no DPI awareness, so the process
// asks for it here.
void become_dpi_aware() { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }

}  // namespace

Result<std::unique_ptr<App>, SystemError> make_app(ShellContext context, SetupHook setup,
                                                   std::vector<WindowEventListener> listeners,
                                                   const MakeMessageHandler& make_message_handler) {
  become_dpi_aware();
  // WebView2 lives in a single-threaded apartment on the UI thread.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    return SystemError{"cannot start COM on the UI thread"};
  }
  if (!start_main_thread_queue()) return SystemError{"cannot make the window that runs posted work"};
  std::optional<WebView2Runtime> runtime = find_webview2_runtime();
  if (!runtime) {
    show_start_up_message(webview2_missing_message);
    return SystemError{"the Microsoft Edge WebView2 Runtime is not installed"};
  }
  std::unique_ptr<App> app = std::make_unique<Win32App>(std::move(context), std::move(setup),
                                                        std::move(listeners), make_message_handler, *runtime);
  return app;
}

}  // namespace tovik

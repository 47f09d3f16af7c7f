// The application shell: one web-view window, the page served to it from
// memory, the bridge through which the page calls the native side, the
// registered facilities, the setup hook and the event loop. The host
// declares it; a shell backend (src/shell/gtk on Linux) implements make_app
// and what it returns, and nothing portable includes a backend.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "lib/bridge_router.h"
#include "lib/shell/app_services.h"
#include "lib/shell/tray.h"

namespace tovik {

// Window "main" as the built-in configuration describes it.
struct WindowSettings {
  std::string label;
  std::string title;
  std::string address;  // a path inside the page files, e.g. "index.html"
  double width = 0;     // logical pixels
  double height = 0;
  bool resizable = false;
  bool decorations = false;
  bool always_on_top = true;
  bool skip_taskbar = true;
  bool focus = true;              // take the focus when shown
  std::optional<RgbaImage> icon;  // none: the window has no icon of its own
};

// One page file, decompressed.
struct PageFile {
  std::string content_type;
  std::string bytes;
};

// Looks a page file up by its path ("/index.html"); nullopt: not served.
using PageFiles = std::function<std::optional<PageFile>(std::string_view path)>;

struct ShellContext {
  WindowSettings window;
  std::string csp;
  PageFiles page_files;
  const PermissionSet* permissions = nullptr;
  std::string identifier;  // names the folders of the web view's storage
  // Baked into the bridge script; messages without it are refused.
  std::string invoke_key;
};

using SetupHook = std::function<Result<Done, SystemError>(AppServices&)>;
using WindowEventListener = std::function<void(Window&, const WindowEvent&)>;

// Where the page's bridge messages go, on the UI thread; the responder
// answers each exactly once, from any thread.
using MessageHandler = std::function<void(const BridgeMessage&, Responder)>;
// Makes the handler once the application exists, since the router answers
// through the application's services; `page_origin` is the origin the
// backend serves the page from, the only one allowed to call.
using MakeMessageHandler = std::function<MessageHandler(AppServices&, std::string_view page_origin)>;

class App {
 public:
  virtual ~App() = default;
  // Runs the event loop on the calling thread until an exit request ends it.
  virtual int run() = 0;
};

class AppBuilder {
 public:
  AppBuilder& facility(std::unique_ptr<ShellFacility> facility);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& command_handler(CommandHandler handler);
  AppBuilder& window_event_listener(WindowEventListener listener);
  // The error's message describes why the shell could not start.
  Result<std::unique_ptr<App>, SystemError> build(ShellContext context) &&;

 private:
  std::vector<std::unique_ptr<ShellFacility>> facilities_;
  SetupHook setup_;
  CommandHandler command_handler_;
  std::vector<WindowEventListener> listeners_;
};

// The shell backend's part of AppBuilder::build: starts the platform's UI
// toolkit and makes the application, which creates window "main" with the
// page and runs the setup hook when its event loop starts.
Result<std::unique_ptr<App>, SystemError> make_app(ShellContext context, SetupHook setup,
                                                   std::vector<WindowEventListener> listeners,
                                                   const MakeMessageHandler& make_message_handler);

}  // namespace tovik

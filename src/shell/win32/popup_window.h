// Window "main" as a Win32 popup: no frame or title bar, not resizable, a
// tool window (no taskbar button) above the others, hidden until shown. The
// process is per-monitor DPI aware, so every size and position here is in
// physical pixels, as the portable code speaks them.
#pragma once

#include <windows.h>

#include <functional>

#include "lib/shell/app_services.h"
#include "lib/shell/app_shell.h"
#include "shell/win32/icon_handle.h"

namespace tovik {

// What fills the window (the web view): told of its size and position and
// handed the keyboard focus.
class PopupContent {
 public:
  virtual ~PopupContent() = default;
  virtual void fit(const RECT& client) = 0;
  virtual void moved() = 0;
  virtual void take_focus() = 0;
};

class Win32PopupWindow final : public Window {
 public:
  using EventSink = std::function<void(const WindowEvent&)>;

  // The window is created hidden; check handle() for failure.
  Win32PopupWindow(const WindowSettings& settings, EventSink on_event);
  ~Win32PopupWindow() override;
  Win32PopupWindow(const Win32PopupWindow&) = delete;
  Win32PopupWindow& operator=(const Win32PopupWindow&) = delete;

  HWND handle() const { return window_; }
  // Null: no content yet. The content must outlive the window or be unset.
  void set_content(PopupContent* content);

  std::optional<bool> is_visible() override;
  std::optional<double> scale_factor() override;
  std::optional<MonitorInfo> monitor_at(int32_t x, int32_t y) override;
  bool set_size(uint32_t width, uint32_t height) override;
  bool set_position(int32_t x, int32_t y) override;
  bool show() override;
  bool hide() override;
  bool set_focus() override;

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  IconHandle icon_;
  EventSink on_event_;
  PopupContent* content_ = nullptr;
};

}  // namespace tovik

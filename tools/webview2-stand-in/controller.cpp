// The controller: the web view's window inside the host's, its bounds,
// visibility and focus, and its Close.
#include "stand_in.h"

namespace tovik::stand_in {
namespace {

// Stands in for the WebView2 controller with a plain static child window, and hands out the web
// view object tied to it. Offered methods other than Close first pass their name and closed_ to
// enter() and return its failure before doing anything else; the rest only return what
// not_offered() gives. Teardown is shared between Close and the destructor, with closed_ making
// sure that the view is closed and the environment told once. The window itself outlives Close,
// hidden, until the controller is destroyed.
std::string rectangle(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

}  // namespace

// The window starts with no size and without WS_VISIBLE, so nothing shows until both put_Bounds
// and put_IsVisible have been called, in either order.
StandInController::StandInController(StandInEnvironment& environment, HWND parent)
    : environment_(ComRef<StandInEnvironment>::borrow(&environment)), parent_(parent) {
  // The page's text stands where the page would: a plain text window.
  view_window_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT, 0, 0, 0, 0, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  // Made after the window because it takes the handle. The controller remains the one that
  // destroys the window.
  view_ = make_com<StandInWebView, StandInWebView>(environment, view_window_);
}

StandInController::~StandInController() {
  // A host that released the controller without calling Close gets the same teardown here, plus a
  // line in the record. After a Close this is skipped, or the environment would be told twice.
  if (!closed_) {
    record("controller released without Close");
    view_->close();
    environment_->controller_closed();
  }
  // Needed on both paths, since Close only hides the window. The handle is null if the window
  // could not be created.
  if (view_window_ != nullptr) DestroyWindow(view_window_);
}

// IsWindowVisible also looks at the parent windows, so this gives FALSE while the host's window is
// hidden, even after put_IsVisible(TRUE).
HRESULT StandInController::get_IsVisible(BOOL* is_visible) {
  if (const HRESULT refused = enter("ICoreWebView2Controller.get_IsVisible", closed_); FAILED(refused))
    return refused;
  if (is_visible == nullptr) return E_POINTER;
  *is_visible = IsWindowVisible(view_window_);
  return S_OK;
}

HRESULT StandInController::put_IsVisible(BOOL is_visible) {
  if (const HRESULT refused =
          enter("ICoreWebView2Controller.put_IsVisible " + std::to_string(is_visible), closed_);
      FAILED(refused))
    return refused;
  // SW_SHOWNA shows the window without activating it, so becoming visible does not take the focus;
  // MoveFocus does that.
  ShowWindow(view_window_, is_visible ? SW_SHOWNA : SW_HIDE);
  return S_OK;
}

HRESULT StandInController::get_Bounds(RECT* bounds) {
  if (const HRESULT refused = enter("ICoreWebView2Controller.get_Bounds", closed_); FAILED(refused))
    return refused;
  // The pointer is checked after enter(), so a refused call returns the refusal even when the
  // pointer is null.
  if (bounds == nullptr) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}

HRESULT StandInController::put_Bounds(RECT bounds) {
  if (const HRESULT refused = enter("ICoreWebView2Controller.put_Bounds " + rectangle(bounds), closed_);
      FAILED(refused))
    return refused;
  bounds_ = bounds;
  // RECT holds edges while MoveWindow wants a width and a height: 10 20 110 70 becomes a window at
  // 10, 20 that is 100 wide and 50 high, measured in the parent's client area.
  MoveWindow(view_window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
             TRUE);
  return S_OK;
}

// The zoom methods ignore their arguments and write nothing through the pointers, so a caller must
// check the result before reading an output.
HRESULT StandInController::get_ZoomFactor(double*) {
  return not_offered("ICoreWebView2Controller.get_ZoomFactor");
}
HRESULT StandInController::put_ZoomFactor(double) {
  return not_offered("ICoreWebView2Controller.put_ZoomFactor");
}
HRESULT StandInController::add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                 EventRegistrationToken*) {
  return not_offered("ICoreWebView2Controller.add_ZoomFactorChanged");
}
HRESULT StandInController::remove_ZoomFactorChanged(EventRegistrationToken) {
  return not_offered("ICoreWebView2Controller.remove_ZoomFactorChanged");
}
HRESULT StandInController::SetBoundsAndZoomFactor(RECT, double) {
  return not_offered("ICoreWebView2Controller.SetBoundsAndZoomFactor");
}

HRESULT StandInController::MoveFocus(MoveFocusReason reason) {
  // The reason appears only in the call's text. Each reason has the same effect, as there is a
  // single window to focus and no elements to step through.
  if (const HRESULT refused = enter("ICoreWebView2Controller.MoveFocus " + std::to_string(reason), closed_);
      FAILED(refused))
    return refused;
  SetFocus(view_window_);
  return S_OK;
}

// The event methods from here on keep no handler and write no token, so a host gets no callback
// from them.
HRESULT StandInController::add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                  EventRegistrationToken*) {
  return not_offered("ICoreWebView2Controller.add_MoveFocusRequested");
}
HRESULT StandInController::remove_MoveFocusRequested(EventRegistrationToken) {
  return not_offered("ICoreWebView2Controller.remove_MoveFocusRequested");
}
HRESULT StandInController::add_GotFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) {
  return not_offered("ICoreWebView2Controller.add_GotFocus");
}
HRESULT StandInController::remove_GotFocus(EventRegistrationToken) {
  return not_offered("ICoreWebView2Controller.remove_GotFocus");
}
HRESULT StandInController::add_LostFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) {
  return not_offered("ICoreWebView2Controller.add_LostFocus");
}
HRESULT StandInController::remove_LostFocus(EventRegistrationToken) {
  return not_offered("ICoreWebView2Controller.remove_LostFocus");
}
HRESULT StandInController::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*,
                                                     EventRegistrationToken*) {
  return not_offered("ICoreWebView2Controller.add_AcceleratorKeyPressed");
}
HRESULT StandInController::remove_AcceleratorKeyPressed(EventRegistrationToken) {
  return not_offered("ICoreWebView2Controller.remove_AcceleratorKeyPressed");
}

// Gives the window passed to the constructor; put_ParentWindow below does not change it.
HRESULT StandInController::get_ParentWindow(HWND* parent_window) {
  if (const HRESULT refused = enter("ICoreWebView2Controller.get_ParentWindow", closed_); FAILED(refused))
    return refused;
  if (parent_window == nullptr) return E_POINTER;
  *parent_window = parent_;
  return S_OK;
}

HRESULT StandInController::put_ParentWindow(HWND) {
  return not_offered("ICoreWebView2Controller.put_ParentWindow");
}

// Nothing to move: a child window follows its parent by itself.
HRESULT StandInController::NotifyParentWindowPositionChanged() {
  if (const HRESULT refused = enter("ICoreWebView2Controller.NotifyParentWindowPositionChanged", closed_);
      FAILED(refused))
    return refused;
  return S_OK;
}

HRESULT StandInController::Close() {
  // Uses called() instead of enter() with closed_, because a repeated Close has to succeed and not
  // be refused as a call on a closed controller.
  if (!called("ICoreWebView2Controller.Close")) return RPC_E_WRONG_THREAD;
  if (closed_) return S_OK;
  // Set before the calls below, so that a Close arriving while they run returns at the check above
  // and does not start a second teardown.
  closed_ = true;
  view_->close();
  ShowWindow(view_window_, SW_HIDE);
  environment_->controller_closed();
  return S_OK;
}

HRESULT StandInController::get_CoreWebView2(ICoreWebView2** web_view) {
  if (const HRESULT refused = enter("ICoreWebView2Controller.get_CoreWebView2", closed_); FAILED(refused))
    return refused;
  if (web_view == nullptr) return E_POINTER;
  // By COM's rule the caller receives a reference of its own and must release it, so the count
  // goes up before the pointer is handed out.
  view_->AddRef();
  *web_view = view_.get();
  return S_OK;
}

// The answer is a fixed opaque white, whatever put_DefaultBackgroundColor was given.
HRESULT StandInController::get_DefaultBackgroundColor(Color* color) {
  if (const HRESULT refused = enter("ICoreWebView2Controller2.get_DefaultBackgroundColor", closed_);
      FAILED(refused))
    return refused;
  if (color == nullptr) return E_POINTER;
  *color = Color{255, 255, 255, 255};
  return S_OK;
}

// The colour is neither stored nor painted. It goes into the call's text in the order A R G B, so
// opaque red reads 255 255 0 0. An alpha of 128 gives E_INVALIDARG, while 0 and 255 give S_OK.
HRESULT StandInController::put_DefaultBackgroundColor(Color color) {
  if (const HRESULT refused =
          enter("ICoreWebView2Controller2.put_DefaultBackgroundColor " + std::to_string(color.A) + " " +
                    std::to_string(color.R) + " " + std::to_string(color.G) + " " + std::to_string(color.B),
                closed_);
      FAILED(refused))
    return refused;
  // Only opaque or transparent, as the runtime takes it.
  return color.A == 0 || color.A == 255 ? S_OK : E_INVALIDARG;
}

}  // namespace tovik::stand_in

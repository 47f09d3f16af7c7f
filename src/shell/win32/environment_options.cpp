/*
 * Implements WebView2's environment options as a COM object that stores four values behind getters
 * and setters. make_environment_options returns its first reference, and ComObject deletes it on
 * the last Release. Strings are copied in both directions, so neither side depends on the other's
 * buffer.
 */
#include "shell/win32/environment_options.h"

#include <string>

namespace tovik {
namespace {

using webview2::ICoreWebView2EnvironmentOptions;

class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return give(additional_browser_arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    return take(value, additional_browser_arguments_);
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return take(value, language_); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return give(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return take(value, target_version_);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (allow == nullptr) return E_POINTER;
    *allow = single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }

 private:
  // The receiver frees the copy with CoTaskMemFree. Empty text still yields an allocated string
  // holding just the terminator, so a null result can only mean that memory ran out.
  static HRESULT give(const std::wstring& text, LPWSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = com_task_copy(text);
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
  }
  // Null counts as empty, because assigning a null pointer to a std::wstring is undefined.
  static HRESULT take(LPCWSTR value, std::wstring& into) {
    into = value == nullptr ? L"" : value;
    return S_OK;
  }

  // Empty: no arguments of the host's own, the user's own language.
  std::wstring additional_browser_arguments_;
  std::wstring language_;
  // Unlike the other strings this one starts filled, so a reader gets a version even if no setter
  // was called.
  std::wstring target_version_ = webview2_target_version;
  BOOL single_sign_on_ = FALSE;
};

}  // namespace

ComRef<ICoreWebView2EnvironmentOptions> make_environment_options() {
  return make_com<ICoreWebView2EnvironmentOptions, EnvironmentOptions>();
}

}  // namespace tovik

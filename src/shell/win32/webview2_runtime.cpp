#include "shell/win32/webview2_runtime.h"

#include "platform/win32/module_path.h"
#include "shell/win32/environment_options.h"

namespace tovik {
namespace {

// Loaded by its full path only, never through the search path, so that no
// DLL of the same name in the working folder is taken instead.
HMODULE load_by_path(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <class Function>
Function entry_point(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::optional<WebView2Runtime> through_loader() {
  HMODULE loader = load_by_path(module_folder(nullptr) + L"WebView2Loader.dll");
  if (loader == nullptr) return std::nullopt;
  auto create =
      entry_point<webview2::CreateEnvironmentWithOptions>(loader, "CreateCoreWebView2EnvironmentWithOptions");
  auto version = entry_point<webview2::GetAvailableBrowserVersionString>(
      loader, "GetAvailableCoreWebView2BrowserVersionString");
  if (create == nullptr || version == nullptr) return std::nullopt;
  // The loader is there; the runtime it needs may not be.
  LPWSTR found = nullptr;
  const HRESULT result = version(nullptr, &found);
  CoTaskMemFree(found);
  if (FAILED(result) || found == nullptr) return std::nullopt;
  return WebView2Runtime{.loader_create = create, .runtime_create = nullptr};
}

// The installed runtime's folder, as its updater records it (machine-wide
// first, then the user's own installation).
std::optional<WebView2Runtime> through_installed_runtime() {
  constexpr wchar_t key[] =
      L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    wchar_t folder[MAX_PATH];
    DWORD size = sizeof folder;
    if (RegGetValueW(root, key, L"EBWebView", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr, folder,
                     &size) != ERROR_SUCCESS) {
      continue;
    }
    HMODULE runtime = load_by_path(std::wstring(folder) + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    if (runtime == nullptr) continue;
    auto create = entry_point<webview2::CreateEnvironmentWithOptionsInternal>(
        runtime, "CreateWebViewEnvironmentWithOptionsInternal");
    if (create != nullptr) return WebView2Runtime{.loader_create = nullptr, .runtime_create = create};
  }
  return std::nullopt;
}

}  // namespace

std::optional<WebView2Runtime> find_webview2_runtime() {
  if (auto runtime = through_loader()) return runtime;
  return through_installed_runtime();
}

HRESULT create_webview2_environment(
    const WebView2Runtime& runtime, const std::wstring& user_data_folder,
    webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (runtime.loader_create != nullptr) {
    return runtime.loader_create(nullptr, user_data_folder.c_str(), nullptr, handler);
  }
  if (runtime.runtime_create != nullptr) {
    // Only the loader is documented to take no options; the runtime's own
    // entry point gets an object of the host's.
    constexpr int evergreen = 0;
    ComRef<webview2::ICoreWebView2EnvironmentOptions> options = make_environment_options();
    return runtime.runtime_create(true, evergreen, user_data_folder.c_str(), options.get(), handler);
  }
  return E_FAIL;
}

}  // namespace tovik

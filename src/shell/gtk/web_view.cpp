#include "shell/gtk/web_view.h"

#include <libsoup/soup.h>
#include <malloc.h>

#include "lib/shell/new_window_link.h"
#include "lib/shell/storage_folder.h"
#include "shell/gtk/bridge.h"

namespace tovik {
namespace {

bool on_app_origin(std::string_view uri) {
  std::string_view origin = app_origin;
  return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

void serve_page_file(WebKitURISchemeRequest* request, gpointer data) {
  auto* host = static_cast<WebViewHost*>(data);
  std::optional<PageFile> file;
  if (on_app_origin(webkit_uri_scheme_request_get_uri(request))) {
    file = host->context.page_files(webkit_uri_scheme_request_get_path(request));
  }
  if (!file) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not one of the page files");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(file->bytes.size());
  GBytes* bytes = g_bytes_new(file->bytes.data(), file->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  std::string mime = file->content_type.substr(0, file->content_type.find(';'));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file->content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", host->context.csp.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* host = static_cast<WebViewHost*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A link clicked with Ctrl or Shift asks for a new window as well.
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const bool link_click =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                          (link_click && (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0);
  if (new_window) {
    if (webkit_navigation_action_is_user_gesture(action) ||
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      open_new_window_link(*host->context.permissions, host->context.window.label, uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (!on_app_origin(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

std::string folder_of(const char* base, const std::string& identifier) {
  gchar* path = g_build_filename(base, identifier.c_str(), nullptr);
  std::string out = path;
  g_free(path);
  return out;
}

// The web processes' memory, in MiB, past which WebKit frees what it can.
constexpr guint memory_limit_mib = 100;

// Compositing on the GPU costs a GL context per process (in software under
// Xvfb and on many desktops), and the page draws one flat document: drawing
// without it shows the popup several times faster and saves about a fifth
// of the program's memory. The page uses no media, WebGL or history either.
void disable_unused_features(WebKitSettings* settings) {
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
}

// Start-up (GTK, the tray, WebKit's set-up, reading the page's files)
// leaves freed heap that glibc keeps for later; the program then idles in
// the tray for hours, so hand it back once the page has loaded.
void release_start_up_heap(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(release_start_up_heap), nullptr);
  malloc_trim(0);
}

void load_page(WebViewHost& host) {
  const std::string address = std::string(app_origin) + "/" + host.context.window.address;
  webkit_web_view_load_uri(host.view, address.c_str());
}

void note_page_loaded(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<WebViewHost*>(data)->page_running = true;
}

// A web process that has died (killed, out of memory, crashed) leaves the
// view blank, and WebKit starts no other by itself: the page is loaded
// again in a new one and finds its preferences in storage.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* host = static_cast<WebViewHost*>(data);
  host->page_running = false;
  if (host->restarts.after_death(PageRestarts::Clock::now())) load_page(*host);
}

// The popup is being shown: a page that stayed down gets one more try.
void on_shown(GtkWidget*, gpointer data) {
  auto* host = static_cast<WebViewHost*>(data);
  if (host->restarts.on_opening(PageRestarts::Clock::now())) load_page(*host);
}

// Escape is the page's to handle, and hides the popup; while no page runs,
// the view hides it itself, so that a blank popup can be closed as usual.
gboolean on_key_press(GtkWidget* view, GdkEventKey* event, gpointer data) {
  if (static_cast<WebViewHost*>(data)->page_running || event->keyval != GDK_KEY_Escape) return FALSE;
  gtk_widget_hide(gtk_widget_get_toplevel(view));
  return TRUE;
}

}  // namespace

void prepare_web_view_environment() {
  // The page draws without compositing (see disable_unused_features), so
  // WebKit's DMA-BUF renderer would draw nothing, yet setting it up makes a
  // GL context in this process, with the driver's threads: about 3 MiB the
  // program keeps for its whole life. A value the user set stays.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

WebKitWebView* create_web_view(WebViewHost& host) {
  const std::string data_dir = folder_of(g_get_user_data_dir(), host.context.identifier);
  const std::string cache_dir = folder_of(g_get_user_cache_dir(), host.context.identifier);
  host.storage_writable = check_storage_folder(data_dir);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  // WebKit sizes its memory use for a browser with many pages; the popup
  // holds one small document. Past this limit its processes release caches
  // they can rebuild (about a quarter less memory over all the program's
  // processes, with no visible change to the page).
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, memory_limit_mib);
  webkit_website_data_manager_set_memory_pressure_settings(pressure);
  auto* web_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                      "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  // One local page: nothing to gain from caching other documents.
  webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(web_context, app_scheme, serve_page_file, &host, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  attach_bridge(content, host);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(web_context);
  g_object_unref(content);
  host.view = view;
  disable_unused_features(webkit_web_view_get_settings(view));
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &host);
  g_signal_connect(view, "load-changed", G_CALLBACK(release_start_up_heap), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(note_page_loaded), &host);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &host);
  g_signal_connect(view, "map", G_CALLBACK(on_shown), &host);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), &host);
  load_page(host);
  return view;
}

}  // namespace tovik

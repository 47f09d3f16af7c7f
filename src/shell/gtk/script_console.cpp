/*
 * Runs each line of standard input as JavaScript in the program's web view and prints the outcome
 * to standard output. A watch on the main loop reads a line, looks up the view and starts the
 * evaluation; the result arrives later in a callback, which prints one line marked "script" or
 * "script-error".
 */
#include "lib/shell/script_console.h"

#include <webkit2/webkit2.h>

#include <cstdio>

namespace tovik {
namespace {

// Descends through single-child containers only; a view inside a box or a grid is not found.
WebKitWebView* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_BIN(widget)) return nullptr;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  return child != nullptr ? find_web_view(child) : nullptr;
}

// Looked up afresh for each line, so a window made after the watch began is found, even while
// hidden.
WebKitWebView* program_web_view() {
  WebKitWebView* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
    found = find_web_view(GTK_WIDGET(item->data));
  }
  g_list_free(windows);
  return found;
}

void print_line(const char* kind, const char* text) {
  std::printf("%s %s\n", kind, text);
  // Flushed at once, since output to a pipe is otherwise held back until the buffer fills.
  std::fflush(stdout);
}

void on_evaluated(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    print_line("script-error", error->message);
    g_error_free(error);
    return;
  }
  // Undefined has no JSON form and is printed as null.
  gchar* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
  print_line("script", json != nullptr ? json : "null");
  g_free(json);
  g_object_unref(value);
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* line = nullptr;
  gsize length = 0;
  // End of input or a read error ends the watch for good.
  if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    return G_SOURCE_REMOVE;
  }
  WebKitWebView* view = program_web_view();
  if (view == nullptr) {
    print_line("script-error", "no web view");
  } else {
    webkit_web_view_evaluate_javascript(view, line, static_cast<gssize>(length), nullptr, nullptr, nullptr,
                                        on_evaluated, nullptr);
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void serve_scripts_from_stdin() {
  GIOChannel* input = g_io_channel_unix_new(0);
  // The hang-up condition wakes on_input at the end of input too. The watch keeps its own
  // reference to the channel, so the local one can be dropped.
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, nullptr);
  g_io_channel_unref(input);
}

}  // namespace tovik

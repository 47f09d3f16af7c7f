// The yardsticks of the shell benchmark, a bare WebKitGTK window of the
// popup's size and kind with WebKitGTK's defaults.
//
// With no argument it shows a static page: it starts hidden and loads its
// page, prints "loaded" when the page has finished loading, and shows itself
// at X Y when a line "show X Y" arrives on its standard input, as the
// program shows its popup.
//
// With "--floor ANSWER_FILE" it measures the floor of the page's bridge: for
// each line "ROUNDS" on its standard input, its hidden page sends ROUNDS
// messages of the bridge's shape, one at a time, through a script message
// handler registered with a reply, each answered at once with the text of
// ANSWER_FILE, and prints "round-trip [..]", each round's time in the page
// in microseconds. It ends when its standard input ends.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::puts("loaded");
  std::fflush(stdout);
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  gchar* line = nullptr;
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  int x = 0;
  int y = 0;
  if (std::sscanf(line, "show %d %d", &x, &y) == 2) {
    auto* window = GTK_WINDOW(data);
    gtk_window_move(window, x, y);
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_present(window);
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

// The page of the floor: the message of the page's api_request, sent and
// answered the cheapest way the transport knows, as JSON text both ways,
// timed in the page as the program's page times its own. It measures in
// blocks, each when a line "ROUNDS" arrives, and reports each block's
// times.
constexpr char floor_page[] = R"HTML(<!doctype html><html><body><script>
const handler = window.webkit.messageHandlers.floor;
const message = {
  key: "0123456789abcdef0123456789abcdef",
  command: "api_request",
  args: { method: "GET", path: "/devices", body: null },
};
async function block(rounds) {
  const times = [];
  for (let round = 0; round < rounds; round += 1) {
    const start = performance.now();
    JSON.parse(await handler.postMessage(JSON.stringify(message)));
    times.push((performance.now() - start) * 1000);
  }
  return times;
}
async function measure() {
  for (;;) {
    const rounds = await handler.postMessage("step");
    await handler.postMessage("times " + JSON.stringify(await block(rounds)));
  }
}
window.addEventListener("load", measure);
</script></body></html>)HTML";

struct Floor {
  std::string answer;
  std::deque<int> blocks;                    // asked for, not yet started
  WebKitScriptMessageReply* step = nullptr;  // the page waits for the next block
  JSCContext* js = nullptr;                  // the step's
};

// Starts the next block once both the page waits and a block was asked for.
void start_block(Floor& floor) {
  if (floor.step == nullptr || floor.blocks.empty()) return;
  JSCValue* rounds = jsc_value_new_number(floor.js, floor.blocks.front());
  floor.blocks.pop_front();
  webkit_script_message_reply_return_value(floor.step, rounds);
  g_object_unref(rounds);
  webkit_script_message_reply_unref(floor.step);
  g_object_unref(floor.js);
  floor.step = nullptr;
}

gboolean on_floor_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                          gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  gchar* text = jsc_value_to_string(value);
  const std::string_view message = text;
  if (message == "step") {
    floor->step = webkit_script_message_reply_ref(reply);
    floor->js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    start_block(*floor);
  } else if (message.starts_with("times ")) {
    std::printf("round-trip %s\n", text + 6);
    std::fflush(stdout);
    JSCValue* done = jsc_value_new_null(jsc_value_get_context(value));
    webkit_script_message_reply_return_value(reply, done);
    g_object_unref(done);
  } else {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), floor->answer.c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
  }
  g_free(text);
  return TRUE;
}

// A line "ROUNDS" starts the next block.
gboolean on_floor_input(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  gchar* line = nullptr;
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  floor->blocks.push_back(std::atoi(line));
  g_free(line);
  start_block(*floor);
  return G_SOURCE_CONTINUE;
}

GtkWidget* popup_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 340, 560);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

int static_page(GtkWidget* window) {
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<!doctype html><html><body><h1>Static page</h1><p>Nothing else, a few words of "
                            "text.</p></body></html>",
                            nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, window);
  gtk_main();
  return 0;
}

int transport_floor(GtkWidget* window, const char* answer_file) {
  std::ifstream in(answer_file);
  std::stringstream text;
  text << in.rdbuf();
  static Floor floor;
  floor.answer = text.str();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "floor", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::floor", G_CALLBACK(on_floor_message),
                   &floor);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), floor_page, nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_floor_input, &floor);
  gtk_main();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = popup_window();
  if (argc == 3 && std::string(argv[1]) == "--floor") return transport_floor(window, argv[2]);
  return static_page(window);
}

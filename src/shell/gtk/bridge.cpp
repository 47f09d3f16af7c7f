#include "shell/gtk/bridge.h"

#include <string>

#include "lib/shell/bridge_script.h"
#include "lib/shell/post_to_main.h"

namespace tovik {
namespace {

// Injected before any script of the page, in the main frame only: the
// script message handler "tovik" answers each message with a Promise. Both
// ways the message travels as JSON text: WebKit carries a string between
// its processes several times faster than it converts an object into the
// UI process's JavaScript values and back (docs/bridge.md). The message is
// written from a copy without a prototype, with JSON's functions as they
// were before any script of the page ran, so that no code of the page (an
// inherited toJSON, a replaced JSON.stringify) is called with the key in
// reach.
constexpr char transport[] = R"JS((() => {
    const handler = window.webkit.messageHandlers.tovik;
    const send = handler.postMessage.bind(handler);
    const { stringify, parse } = JSON;
    return (message) => send(stringify({ __proto__: null, ...message })).then(parse);
  })())JS";

// Carries a reply to the page; runs on the UI thread.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* js, const Reply& answer) {
  if (answer.ok) {
    // JSON text, which the injected script parses.
    JSCValue* value = jsc_value_new_string(js, answer.payload.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(reply, answer.payload.c_str());
  }
  webkit_script_message_reply_unref(reply);
  g_object_unref(js);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* host = static_cast<WebViewHost*>(data);
  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  Responder responder([reply, js](Reply answer) {
    post_to_main([reply, js, answer = std::move(answer)] { send_reply(reply, js, answer); });
  });
  // Anything but text cannot be the injected script's message; the router
  // refuses the empty text as not an object.
  gchar* json = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  // WebKitGTK does not say which frame sent a message. Every navigation off
  // the app's origin is refused, in any frame, so the main frame's address
  // stands for the sender's.
  const gchar* uri = webkit_web_view_get_uri(host->view);
  host->on_message(
      BridgeMessage{json != nullptr ? json : "", uri != nullptr ? uri : "", host->context.window.label},
      std::move(responder));
  g_free(json);
  return TRUE;
}

}  // namespace

void attach_bridge(WebKitUserContentManager* content, WebViewHost& host) {
  std::string script = bridge_script(host.context.invoke_key, host.storage_writable, transport);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "tovik", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::tovik", G_CALLBACK(on_message), &host);
}

}  // namespace tovik

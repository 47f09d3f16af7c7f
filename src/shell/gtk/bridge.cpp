#include "shell/gtk/bridge.h"

#include <string>

#include "lib/shell/post_to_main.h"

namespace tovik {
namespace {

// Injected before any script of the page, in the main frame only. A
// rejection that is a CommandError's JSON text reaches the page as the
// parsed object, any other as the text.
constexpr char bridge_script_template[] = R"JS((() => {
  const key = "@KEY@";
  const handler = window.webkit.messageHandlers.tovik;
  const post = handler.postMessage.bind(handler);
  const rejection = (error) => {
    const text = typeof error === "string" ? error : String(error && error.message !== undefined ? error.message : error);
    try {
      const value = JSON.parse(text);
      if (value !== null && typeof value === "object" && "code" in value && "kind" in value && "message" in value) {
        return value;
      }
    } catch {}
    return text;
  };
  const invoke = (command, args) => {
    try {
      return post({ key, command, args: args === undefined ? {} : args }).catch((error) => {
        throw rejection(error);
      });
    } catch (error) {
      return Promise.reject(rejection(error));
    }
  };
  Object.defineProperty(window, "__TOVIK_BRIDGE__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

std::string bridge_script(const std::string& key) {
  std::string script = bridge_script_template;
  std::string marker = "@KEY@";
  script.replace(script.find(marker), marker.size(), key);
  return script;
}

// Carries a reply to the page; runs on the UI thread.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* js, const Reply& answer) {
  if (answer.ok) {
    JSCValue* value = jsc_value_new_from_json(js, answer.payload.c_str());
    if (value != nullptr) {
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply, "the answer is not JSON");
    }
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
  gchar* json = jsc_value_to_json(value, 0);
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
  std::string script = bridge_script(host.context.invoke_key);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "tovik", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::tovik", G_CALLBACK(on_message), &host);
}

}  // namespace tovik

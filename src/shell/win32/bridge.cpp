/*
 * Carries the page's calls to the host's message handler and brings the answers back, matched by
 * id. The transport script numbers each call and keeps its promise; receive_web_message reads the
 * number and passes the message on with a Responder, which turns the answer into text with
 * reply_message and queues it for the UI thread.
 */
#include "shell/win32/bridge.h"

#include <nlohmann/json.hpp>

#include "lib/shell/bridge_script.h"
#include "lib/shell/post_to_main.h"

namespace tovik {
namespace {

// Each call waits under its own id for the reply message with that id;
// messages that are no such reply are left to the page.
constexpr char transport[] = R"JS((() => {
    const webview = window.chrome.webview;
    const send = webview.postMessage.bind(webview);
    const waiting = new Map();
    let last = 0;
    webview.addEventListener("message", (event) => {
      const reply = event.data;
      if (reply === null || typeof reply !== "object" || !waiting.has(reply.id)) return;
      const { resolve, reject } = waiting.get(reply.id);
      waiting.delete(reply.id);
      if (reply.ok === true) resolve(reply.value);
      else reject(reply.error);
    });
    return (message) =>
      new Promise((resolve, reject) => {
        last += 1;
        waiting.set(last, { resolve, reject });
        send({ id: last, ...message });
      });
  })())JS";

}  // namespace

std::string webview2_bridge_script(std::string_view invoke_key, bool storage_writable) {
  return bridge_script(invoke_key, storage_writable, transport);
}

// A successful payload is spliced in as raw JSON, so it is checked first: broken text would spoil
// the whole message. For id 7, the payload [1] gives {"id":7,"ok":true,"value":[1]}, while the
// payload [1 gives ok false with the error text below.
std::string reply_message(std::int64_t id, const Reply& reply) {
  using nlohmann::json;
  const std::string head = "{\"id\":" + std::to_string(id);
  if (reply.ok && json::accept(reply.payload)) return head + ",\"ok\":true,\"value\":" + reply.payload + "}";
  const std::string error = reply.ok ? "the answer is not JSON" : reply.payload;
  // With the replace handler, invalid UTF-8 in the error becomes a replacement character; the
  // default handler would throw.
  return head +
         ",\"ok\":false,\"error\":" + json(error).dump(-1, ' ', false, json::error_handler_t::replace) + "}";
}

void receive_web_message(WebViewHost& host, std::string_view source, std::string_view json,
                         const std::function<void(const std::string&)>& send) {
  // With exceptions off, malformed text yields a discarded value, which is no object and so ends
  // at the check below.
  nlohmann::json message = nlohmann::json::parse(json, nullptr, false);
  auto id = message.is_object() ? message.find("id") : message.end();
  // Without an id no reply could find its call: nothing to answer.
  if (id == message.end() || !id->is_number_integer()) return;
  Responder responder([send, id = id->get<std::int64_t>()](const Reply& reply) {
    // The text is built before queueing because the reply is only borrowed for this call.
    post_to_main([send, message = reply_message(id, reply)] { send(message); });
  });
  host.on_message(BridgeMessage{json, source, host.context.window.label}, std::move(responder));
}

}  // namespace tovik

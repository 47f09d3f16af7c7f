// Posting to the UI thread from workers, and replies of the bridge that
// reach the page from any thread.
#include "lib/shell/post_to_main.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shell/win32/bridge.h"
#include "shell/win32/main_thread.h"
#include "shell/win32/message_pump_test_support.h"

namespace tovik {
namespace {

using testing::pump_until;

// The calling thread becomes the UI thread, so the work runs only while this test pumps messages.
TEST(PostToMain, WorkFromManyThreadsRunsOnTheUiThreadInTheOrderEachPostedIt) {
  ASSERT_TRUE(start_main_thread_queue());
  // 4 * 3000 = 12000 tasks in all.
  constexpr int threads = 4, posts = 3000;  // more than a thread's message queue holds
  const DWORD ui_thread = GetCurrentThreadId();
  std::vector<std::vector<int>> seen(threads);
  // These counters need no lock: only the posted tasks change them, and those run on this thread.
  int total = 0;
  bool off_thread = false;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < posts; ++i) {
        post_to_main([&, t, i] {
          off_thread |= GetCurrentThreadId() != ui_thread;
          seen[t].push_back(i);
          ++total;
        });
      }
    });
  }
  // Joining before any pumping leaves all the tasks waiting in the queue at once, the burst that a
  // single wake-up message has to cover.
  for (auto& worker : workers) worker.join();
  // On a timeout the printed total tells how many tasks did run.
  ASSERT_TRUE(pump_until([&] { return total == threads * posts; })) << total;
  EXPECT_FALSE(off_thread);
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), std::size_t{posts});
    // Order is promised for each worker's own posts only; how the workers interleave is left
    // unchecked.
    for (int i = 0; i < posts; ++i) ASSERT_EQ(order[i], i);
  }
}

// Where an earlier test has already made the queue's window, start_main_thread_queue returns true
// at once; this works because both tests run on the same thread.
TEST(Bridge, AReplyFromAWorkerReachesThePageOnTheUiThreadWithItsCallsId) {
  ASSERT_TRUE(start_main_thread_queue());
  WebViewHost host;
  host.context.window.label = "main";
  std::string seen_json, seen_source;
  std::thread worker;
  host.on_message = [&](const BridgeMessage& message, Responder responder) {
    seen_json = message.json;
    seen_source = message.frame_uri;
    // Resolving consumes the responder, so it is moved into the thread and the lambda is mutable
    // to move it on from there.
    worker =
        std::thread([r = std::move(responder)]() mutable { std::move(r).resolve(JsonText{R"({"a":1})"}); });
  };
  std::vector<std::string> sent;
  bool off_thread = false;
  const DWORD ui_thread = GetCurrentThreadId();
  const std::string message = R"({"id":7,"key":"k","command":"has_credentials","args":{}})";
  receive_web_message(host, "http://tovik.localhost/index.html", message, [&](const std::string& reply) {
    off_thread |= GetCurrentThreadId() != ui_thread;
    sent.push_back(reply);
  });
  ASSERT_TRUE(pump_until([&] { return !sent.empty(); }));
  // The reply can arrive before the worker's function has returned, so the thread still has to be
  // joined.
  worker.join();
  EXPECT_FALSE(off_thread);
  EXPECT_EQ(seen_json, message);
  EXPECT_EQ(seen_source, "http://tovik.localhost/index.html");
  // The id 7 comes back from the call, and the value is embedded as JSON, not as a quoted string.
  EXPECT_EQ(sent, std::vector<std::string>{R"({"id":7,"ok":true,"value":{"a":1}})"});
}

TEST(Bridge, AMessageWithoutAnIdReachesNoHandler) {
  WebViewHost host;
  bool handled = false;
  host.on_message = [&](const BridgeMessage&, Responder responder) {
    handled = true;
    std::move(responder).resolve(nullptr);
  };
  // In turn: no id, an id that is a string, an array and a bare number. Only an object with a
  // numeric id could be answered.
  for (const char* json :
       {R"({"key":"k","command":"quit_app"})", R"({"id":"7","command":"quit_app"})", "[1]", "7"}) {
    receive_web_message(host, "http://tovik.localhost/", json, [](const std::string&) {});
  }
  EXPECT_FALSE(handled);
}

// A resolved payload goes in as raw JSON, while an error always becomes a JSON string, even when
// its text is itself JSON, hence the escaped quotes. The byte ff is not valid UTF-8 and comes out
// as U+FFFD, the bytes ef bf bd.
TEST(Bridge, ReplyMessages) {
  struct Case {
    Reply reply;
    const char* message;
  } cases[] = {
      {{true, "null"}, R"({"id":3,"ok":true,"value":null})"},
      {{false, R"({"code":null,"kind":"network","message":"down"})"},
       R"({"id":3,"ok":false,"error":"{\"code\":null,\"kind\":\"network\",\"message\":\"down\"}"})"},
      {{false, "unknown command x"}, R"({"id":3,"ok":false,"error":"unknown command x"})"},
      // A resolved value that is not JSON would be refused by the web view,
      // and the call would never settle.
      {{true, "{not json"}, R"({"id":3,"ok":false,"error":"the answer is not JSON"})"},
      {{false, "bad \xff byte"}, "{\"id\":3,\"ok\":false,\"error\":\"bad \xef\xbf\xbd byte\"}"},
  };
  // The payload printed on failure tells which case it was.
  for (const Case& c : cases) EXPECT_EQ(reply_message(3, c.reply), c.message) << c.reply.payload;
}

}  // namespace
}  // namespace tovik

// Requests sent from inside the GLib main loop are read and answered on the
// loop's own thread, over the pool's kept-alive connection; requests from
// elsewhere are still answered by the client's thread.
#include <glib.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "switchbot/cloud_client.h"
#include "switchbot/test_cloud.h"

namespace tovik {
namespace {

struct LoopRun {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  int left = 3;
  std::vector<std::thread::id> answered_on;
  std::vector<bool> ok;
};

void send_next(LoopRun& run) {
  signed_request(api("GET", "/devices"), [&run](const Result<JsonText>& answer) {
    run.answered_on.push_back(std::this_thread::get_id());
    run.ok.push_back(answer.ok());
    // The next one is sent from inside the answer, as the page's flows do.
    if (--run.left > 0) return send_next(run);
    g_main_loop_quit(run.loop);
  });
}

TEST(CurlMainLoop, AnswersComeBackOnTheLoopThatSentThem) {
  test_cloud().reset();
  await(warm_up_connection());
  LoopRun run;
  g_idle_add_once([](gpointer data) { send_next(*static_cast<LoopRun*>(data)); }, &run);
  const guint limit = g_timeout_add_seconds(
      30,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<LoopRun*>(data)->loop);
        return G_SOURCE_REMOVE;
      },
      &run);
  g_main_loop_run(run.loop);
  ASSERT_EQ(run.left, 0) << "no answer within 30 s";
  g_source_remove(limit);
  g_main_loop_unref(run.loop);

  const std::thread::id here = std::this_thread::get_id();
  for (std::size_t i = 0; i < run.answered_on.size(); ++i) {
    EXPECT_TRUE(run.ok.at(i)) << "request " << i;
    EXPECT_EQ(run.answered_on.at(i), here) << "request " << i << " was answered off the main loop";
  }

  // Outside any loop the client's own thread answers, on the same connection.
  std::promise<std::thread::id> elsewhere;
  signed_request(api("GET", "/scenes"),
                 [&elsewhere](const Result<JsonText>&) { elsewhere.set_value(std::this_thread::get_id()); });
  EXPECT_NE(await(elsewhere.get_future()), here);
  EXPECT_EQ(test_cloud().tls_connections(), 1);
}

}  // namespace
}  // namespace tovik

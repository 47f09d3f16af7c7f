// The rule by which a shell loads a page again after its web process died.
#include "lib/shell/page_restarts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovik {
namespace {

using namespace std::chrono_literals;

struct Event {
  enum Kind { death, opening } kind;
  std::chrono::seconds at;  // since the program started
  // The answer expected of after_death or on_opening for this event.
  bool reloads;
};

constexpr auto death = Event::death;
constexpr auto opening = Event::opening;

// The bound and the settle time meet in the second case: the load at 3 s and the death at 63 s are
// exactly 60 s apart, which already starts a new row, so 63, 64 and 65 s reload and 66 s does not.
// An opening does not start a new row: after the try at 10 s the count is still 3, so the death at
// 11 s is refused. The opening at 21 s loads nothing because the one at 20 s has already brought
// the page up.
TEST(PageRestarts, ReloadsUntilTheBoundThenOnlyAtAnOpening) {
  const struct {
    std::string what;
    std::vector<Event> events;
  } cases[] = {
      {"a page that always dies at once is loaded three times more, then stays down",
       {{death, 1s, true}, {death, 2s, true}, {death, 3s, true}, {death, 4s, false}, {death, 5s, false}}},
      {"a death a minute after the last load starts a new row",
       {{death, 1s, true},
        {death, 2s, true},
        {death, 3s, true},
        {death, 63s, true},
        {death, 64s, true},
        {death, 65s, true},
        {death, 66s, false}}},
      {"a death hours later is reloaded",
       {{death, 1s, true}, {death, 2s, true}, {death, 3s, true}, {death, 3h, true}}},
      {"a page that stays down gets one try at each opening",
       {{death, 1s, true},
        {death, 2s, true},
        {death, 3s, true},
        {death, 4s, false},
        {opening, 10s, true},
        {death, 11s, false},
        {opening, 20s, true},
        {opening, 21s, false}}},
      {"a page tried at an opening that then runs a minute is reloaded again",
       {{death, 1s, true},
        {death, 2s, true},
        {death, 3s, true},
        {death, 4s, false},
        {opening, 10s, true},
        {death, 70s, true}}},
      {"an opening while the page runs loads nothing", {{opening, 5s, false}, {death, 6s, true}}},
  };
  // Any fixed point would do, since the rule looks only at the time between events.
  const PageRestarts::Clock::time_point start{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, as the count and the last load carry over from event to event.
    PageRestarts restarts;
    for (const Event& event : c.events) {
      SCOPED_TRACE(std::string(event.kind == death ? "death" : "opening") + " at " +
                   std::to_string(event.at.count()) + " s");
      const bool reloads = event.kind == death ? restarts.after_death(start + event.at)
                                               : restarts.on_opening(start + event.at);
      EXPECT_EQ(reloads, event.reloads);
    }
  }
}

}  // namespace
}  // namespace tovik

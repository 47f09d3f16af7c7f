// When a page whose web process has died is loaded again, the same rule in
// every shell. A death soon after the page's last load counts as one more
// in a row, and after `max_in_a_row` reloads in a row the page stays down,
// so that a page that always dies is not reloaded for ever. A page that has
// run for `settle_time` since its last load starts a new row: a death hours
// later is reloaded again. A page that stays down gets one more try each
// time the user opens the popup, at the user's pace.
#pragma once

#include <chrono>
#include <optional>

namespace tovik {

class PageRestarts {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int max_in_a_row = 3;
  static constexpr std::chrono::seconds settle_time{60};

  // The page's process has died at `now`: true when the page is to be
  // loaded again at once; false when it stays down.
  [[nodiscard]] bool after_death(Clock::time_point now);
  // The popup is opened at `now`: true when the page is down and is to be
  // loaded again.
  [[nodiscard]] bool on_opening(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_load_;
  int in_a_row_ = 0;
  bool down_ = false;
};

}  // namespace tovik

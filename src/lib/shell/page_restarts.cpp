#include "lib/shell/page_restarts.h"

namespace tovik {

bool PageRestarts::after_death(Clock::time_point now) {
  if (last_load_ && now - *last_load_ >= settle_time) in_a_row_ = 0;
  down_ = in_a_row_ >= max_in_a_row;
  if (down_) return false;
  ++in_a_row_;
  last_load_ = now;
  return true;
}

bool PageRestarts::on_opening(Clock::time_point now) {
  if (!down_) return false;
  // The row goes on: a page that dies again at once stays down until the
  // next opening.
  down_ = false;
  last_load_ = now;
  return true;
}

}  // namespace tovik

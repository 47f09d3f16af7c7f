// Watches a rectangle of the screen until a window has painted a page into
// it: the moment counts once the rectangle holds more than a few hundred
// pixels unlike its top-left one, which neither the bare root window nor a
// freshly mapped, still blank window has.
#pragma once

#include <chrono>
#include <optional>

namespace tovik::bench {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// True when the rectangle shows content now.
bool shows_content(const ScreenRect& rect);

// Milliseconds from `start` until the rectangle shows content, looking as
// often as the screen can be read; nullopt when it does not within `limit`.
std::optional<double> wait_painted(const ScreenRect& rect, std::chrono::steady_clock::time_point start,
                                   std::chrono::milliseconds limit);

}  // namespace tovik::bench

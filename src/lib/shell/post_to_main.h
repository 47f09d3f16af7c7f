// The one way back to the UI thread: workers hand it a task and the event
// loop runs it soon after, in the order posted.
#pragma once

#include <functional>

namespace tovik {

void post_to_main(std::function<void()> task);

}  // namespace tovik

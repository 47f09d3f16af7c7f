// The program's start-up: the shell configured, the context built, the event
// loop run until the program ends.
#pragma once

#include <span>

#include "config/embedded_assets.h"
#include "lib/bridge_router.h"

namespace tovik {

// Never returns: the process ends with the event loop's exit code, or with a
// fatal message when start-up fails.
[[noreturn]] void run_app();

// run_app's steps with the page files and the command handler given, so that
// the test flavour can start the same program with a test page.
[[noreturn]] void run_app_with(std::span<const EmbeddedAsset> assets, CommandHandler commands);

}  // namespace tovik

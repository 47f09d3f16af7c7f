/*
 * Puts the context together from the generated constants, on the caller's thread or on one with a
 * larger stack.
 */
#include "config/context.h"

#include "config/built_in_config.h"
#include "config/window_icon.h"
#include "platform/fatal.h"
#include "platform/run_with_stack.h"

namespace tovik {

namespace {

constexpr std::size_t context_stack_bytes = std::size_t{8} * 1024 * 1024;

}  // namespace

Context generated_context(std::span<const EmbeddedAsset> assets) {
  return Context{
      .identity = built_in_identity,
      .window = built_in_window,
      .csp = built_in_csp,
      .assets = assets,
      .default_window_icon = default_window_icon(),
      .permissions = &permission_set(),
  };
}

Context build_context_on_large_stack(std::span<const EmbeddedAsset> assets) {
  // Filled by the other thread through the captured reference, so it must outlive the wait. It is
  // read only after a successful run, when it holds a value.
  std::optional<Context> context;
  if (!run_with_stack(context_stack_bytes, [&] { context = generated_context(assets); })) {
    fatal("unable to create thread with 8MiB stack");
  }
  return *context;
}

}  // namespace tovik

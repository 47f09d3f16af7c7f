/*
 * Lets the page switch autostart and open links through the bridge. Each facility picks the
 * platform call by the operation's name and passes its result to answer, which resolves or rejects
 * the responder. An operation it does not know is rejected with a text naming it, so every path
 * through call uses the responder once.
 */
#include "lib/shell_facilities.h"

#include <string>

#include "platform/autostart.h"
#include "platform/link_opener.h"

namespace tovik {
namespace {

// Success answers the value; failure answers the facility's error text.
template <class T>
void answer(Result<T, SystemError> result, Responder responder, const nlohmann::json& value) {
  if (!result) return std::move(responder).reject_text(result.error().message);
  std::move(responder).resolve(value);
}

class Autostart : public ShellFacility {
 public:
  std::string_view name() const override { return "autostart"; }
  void call(std::string_view operation, const nlohmann::json&, Responder responder) override {
    if (operation == "is_enabled") {
      Result<bool, SystemError> enabled = autostart_is_enabled();
      // Read before the result is moved away below. A failed query gives false here, but the page
      // never sees it, since answer then rejects with the error's text.
      bool value = enabled && enabled.value();
      return answer(std::move(enabled), std::move(responder), value);
    }
    if (operation == "enable") return answer(autostart_enable(), std::move(responder), nullptr);
    if (operation == "disable") return answer(autostart_disable(), std::move(responder), nullptr);
    std::move(responder).reject_text("autostart|" + std::string(operation) + " is not available");
  }
};

class LinkOpener : public ShellFacility {
 public:
  std::string_view name() const override { return "opener"; }
  // The bridge has already checked the address against the opener's scope.
  void call(std::string_view operation, const nlohmann::json& args, Responder responder) override {
    auto url = args.find("url");
    // The order matters: url may be looked into only once it is known not to be the end, and
    // get_ref below needs a string.
    if (operation != "open_url" || url == args.end() || !url->is_string()) {
      return std::move(responder).reject_text("opener|" + std::string(operation) + " is not available");
    }
    answer(open_address(url->get_ref<const std::string&>()), std::move(responder), nullptr);
  }
};

}  // namespace

std::unique_ptr<ShellFacility> autostart_facility() { return std::make_unique<Autostart>(); }
std::unique_ptr<ShellFacility> link_opener_facility() { return std::make_unique<LinkOpener>(); }

}  // namespace tovik

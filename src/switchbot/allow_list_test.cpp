/*
 * Pins down which method and path pairs check_allowed lets through and the exact error it gives
 * for the rest, including input that is very long or holds a NUL byte.
 */
#include "switchbot/allow_list.h"

#include <gtest/gtest.h>

#include "core/input_excerpt.h"

namespace tovik {
namespace {

struct Case {
  const char* method;
  const char* path;
  bool allowed;
};

// Near misses surround the accepted shapes: another letter case, a shape under the wrong method, a
// segment too many, a character outside the permitted set.
TEST(AllowList, AcceptsExactlyTheFiveShapes) {
  const Case cases[] = {
      {"GET", "/devices", true},
      {"GET", "/scenes", true},
      {"GET", "/devices/AB12cd-_9/status", true},
      {"POST", "/devices/AB12cd/commands", true},
      {"POST", "/scenes/s1/execute", true},
      {"GET", "//devices", true},         // leading slashes are all skipped
      {"GET", "/devices//status", true},  // the id is not examined, empty too
      {"GET", "devices", false},          // no leading slash
      {"GET", "", false},
      {"GET", "/", false},
      {"GET", "/devices/", false},  // empty last segment
      {"GET", "/devices/x/status/", false},
      {"GET", "/Devices", false},
      {"get", "/devices", false},
      {"PUT", "/devices", false},
      {"POST", "/devices", false},
      {"GET", "/devices/x/commands", false},
      {"POST", "/devices/x/status", false},
      {"POST", "/scenes/x/commands", false},
      {"GET", "/scenes/x/execute", false},
      {"GET", "/devices/x/y/status", false},
      {"GET", "/devices/a%20b/status", false},
      {"GET", "/devices/a.b/status", false},
      {"GET", "/devices/a b/status", false},
      {"GET", "/devices/\xC3\xA9/status", false},
      {"GET", "/devices?x=1", false},
      {"GET", "/devices\n", false},
      {"GET ", "/devices", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!check_allowed(c.method, c.path).has_value(), c.allowed) << c.method << " " << c.path;
  }
}

// The third path shows that the message keeps the leading slashes, though they are skipped when
// the path is split.
TEST(AllowList, RefusalNamesMethodAndPathAsReceived) {
  const std::pair<const char*, const char*> cases[] = {
      {"PUT", "/devices"},
      {"GET", "devices"},
      {"GET", "///x/../devices"},
  };
  for (const auto& [method, path] : cases) {
    std::optional<CommandError> error = check_allowed(method, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, (CommandError{"invalid_request", std::nullopt,
                                    std::string(method) + " " + path + " is not allowed"}));
  }
}

TEST(AllowList, RefusalQuotesALongMethodOrPathShortened) {
  const std::string sent(1'000'000, 'x');
  // The excerpt is the first input_excerpt_bytes bytes and an ellipsis.
  const std::string shown = std::string(input_excerpt_bytes, 'x') + "\u2026";
  // "/devices/" takes 9 bytes of the path's excerpt, so 9 fewer x's fit, which substr(9) removes
  // from the front.
  EXPECT_EQ(check_allowed("GET", "/devices/" + sent)->message,
            "GET /devices/" + shown.substr(9) + " is not allowed");
  EXPECT_EQ(check_allowed(sent, "/devices")->message, shown + " /devices is not allowed");
}

TEST(AllowList, EmbeddedNulIsRefused) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the NUL, making this path 9 bytes long. Passed as a plain C string it
  // would end before the NUL and be the allowed "/devices".
  EXPECT_TRUE(check_allowed("GET"sv, "/devices\0"sv));
  EXPECT_TRUE(check_allowed("GET\0"sv, "/devices"sv));
}

}  // namespace
}  // namespace tovik

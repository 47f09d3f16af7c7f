/*
 * Checks check_permission against the set that permission_set() returns, and address_matches by
 * itself. The check returns nullopt for a granted call, so EXPECT_TRUE on its bare result asserts
 * a refusal.
 */
#include "lib/permission_check.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// Fixes the window and the origin at values that pass, so that the operation and the address alone
// decide.
ShellCall from_main(std::string_view operation, std::optional<std::string_view> address = std::nullopt) {
  return ShellCall{operation, "main", true, address};
}

TEST(PermissionCheck, ThePagesFiveOperationsAreGranted) {
  for (std::string_view op :
       {"window|hide", "autostart|is_enabled", "autostart|enable", "autostart|disable"}) {
    EXPECT_EQ(check_permission(permission_set(), from_main(op)), std::nullopt) << op;
  }
  EXPECT_EQ(check_permission(permission_set(), from_main("opener|open_url", "https://example.com/about")),
            std::nullopt);
}

TEST(PermissionCheck, WindowChangesOtherThanHidingAreRefused) {
  for (std::string_view op :
       {"window|show", "window|close", "window|set_position", "window|set_size", "window|destroy", "app|exit",
        "app|hide", "webview|clear_all_browsing_data", "opener|open_path", "nonsense", ""}) {
    // An address goes along with each operation, so opener|open_path cannot be refused merely for
    // lacking one.
    std::optional<std::string> refusal = check_permission(permission_set(), from_main(op, "https://x"));
    ASSERT_TRUE(refusal.has_value()) << op;
    EXPECT_NE(refusal->find("not allowed"), std::string::npos);
  }
}

TEST(PermissionCheck, OnlyWindowMainAndTheLocalOriginAreGranted) {
  EXPECT_TRUE(check_permission(permission_set(), ShellCall{"window|hide", "other", true, {}}));
  // A label that carries a star must not pass for "main".
  EXPECT_TRUE(check_permission(permission_set(), ShellCall{"window|hide", "main*", true, {}}));
  EXPECT_TRUE(check_permission(permission_set(), ShellCall{"window|hide", "main", false, {}}));
}

TEST(PermissionCheck, OpenerScopeTakesTheFourSchemesOnly) {
  struct Case {
    std::string_view address;
    bool allowed;
  };
  for (const Case& c :
       {Case{"https://github.com/x?y#z", true}, Case{"http://example.com", true},
        Case{"mailto:someone@example.com", true}, Case{"tel:+15551234", true}, Case{"https://", true},
        Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
        Case{"/home/user/file.txt", false}, Case{"HTTPS://example.com", false},
        Case{" https://example.com", false}, Case{"ftp://example.com", false}, Case{"", false}}) {
    bool granted = !check_permission(permission_set(), from_main("opener|open_url", c.address)).has_value();
    EXPECT_EQ(granted, c.allowed) << c.address;
  }
  // Without an address the call is refused before a pattern is tried, although the operation
  // itself is granted.
  EXPECT_TRUE(check_permission(permission_set(), from_main("opener|open_url")));
}

TEST(AddressPattern, StarStandsForAnyRest) {
  EXPECT_TRUE(address_matches("a*", "a"));
  EXPECT_TRUE(address_matches("a*c", "abbbc"));
  EXPECT_TRUE(address_matches("*", ""));
  // The second star replaces the first as the point to go back to: the first takes "xx", b
  // matches, the second takes "yy" and c ends both texts.
  EXPECT_TRUE(address_matches("a*b*c", "axxbyyc"));
  EXPECT_FALSE(address_matches("a*c", "abcd"));
  // The address runs out while the pattern still holds c, and only stars may be left over.
  EXPECT_FALSE(address_matches("abc", "ab"));
}

}  // namespace
}  // namespace tovik

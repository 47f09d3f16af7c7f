// The link opener where no application opens web addresses: GLib looks for
// one only in XDG folders of the test's own, which hold none.
#include "platform/link_opener.h"

#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace tovik {
namespace {

namespace fs = std::filesystem;

TEST(LinkOpener, AnAddressThatNoApplicationOpensIsAnError) {
  const fs::path home = fs::temp_directory_path() / ("tovik-link-opener-" + std::to_string(::getpid()));
  fs::create_directories(home);
  for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
    ::setenv(name, home.c_str(), 1);
  }
  Result<Done, SystemError> opened = open_address("https://tovik-test.invalid/");
  fs::remove_all(home);
  ASSERT_FALSE(opened.ok()) << "reported as opened";
  EXPECT_FALSE(opened.error().message.empty());
}

}  // namespace
}  // namespace tovik

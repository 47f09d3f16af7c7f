#include "platform/autostart.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace tovik {
namespace {

namespace fs = std::filesystem;

class Autostart : public testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("tovik-autostart-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path entry() const { return home_ / "autostart" / "app.tovik.desktop.desktop"; }
  fs::path home_;
};

bool enabled() {
  Result<bool> answer = autostart_is_enabled();
  EXPECT_TRUE(answer.ok());
  return answer.ok() && answer.value();
}

TEST_F(Autostart, EnableAndDisableAnswerAtOnce) {
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(autostart_enable().ok());
  EXPECT_TRUE(enabled());
  ASSERT_TRUE(autostart_enable().ok());  // again: still one valid entry
  EXPECT_TRUE(enabled());

  std::ifstream in(entry());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\"\n"),
            std::string::npos);
  EXPECT_NE(text.str().find("Type=Application\n"), std::string::npos);

  ASSERT_TRUE(autostart_disable().ok());
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(autostart_disable().ok());  // nothing to remove is no failure
  EXPECT_FALSE(enabled());
}

TEST_F(Autostart, AnEntryHiddenByTheUserCountsAsDisabled) {
  fs::create_directories(entry().parent_path());
  std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=tovik\nHidden = true\n";
  EXPECT_FALSE(enabled());
  std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=tovik\nHidden=false\n";
  EXPECT_TRUE(enabled());
  std::ofstream(entry()) << "[Desktop Entry]\nExec=tovik\n[Desktop Action x]\nHidden=true\n";
  EXPECT_TRUE(enabled());
}

TEST_F(Autostart, AFolderThatCannotBeMadeIsAnError) {
  fs::create_directories(home_);
  std::ofstream(home_ / "autostart") << "a file where the folder should be";
  Result<Done> result = autostart_enable();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, "autostart");
  EXPECT_FALSE(enabled());
}

}  // namespace
}  // namespace tovik

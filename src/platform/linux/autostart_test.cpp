#include "platform/autostart.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/linux/autostart_entry.h"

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

std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool enabled() {
  Result<bool, SystemError> answer = autostart_is_enabled();
  EXPECT_TRUE(answer.ok());
  return answer.ok() && answer.value();
}

TEST_F(Autostart, EnableAndDisableAnswerAtOnce) {
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(autostart_enable().ok());
  EXPECT_TRUE(enabled());
  ASSERT_TRUE(autostart_enable().ok());  // again: still one valid entry
  EXPECT_TRUE(enabled());

  const std::string text = file_text(entry());
  EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\"\n"), std::string::npos);
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos);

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
  Result<Done, SystemError> result = autostart_enable();
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().message.find("cannot create"), std::string::npos) << result.error().message;
  EXPECT_FALSE(enabled());
}

std::string exec_line(const std::string& entry) {
  std::istringstream in(entry);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("Exec=")) return line;
  }
  return "(no Exec line)";
}

// The running program is a file the test holds open, as the kernel holds the
// program file: its link in /proc names the file as /proc/self/exe would,
// " (deleted)" included once the file is replaced or removed. What stands at
// the program's and the entry's places differs from row to row.
TEST_F(Autostart, EnableNamesTheProgramFileAsItStandsAndWritesOnlyItsOwnEntry) {
  const fs::path temporary = entry().string() + ".tmp";
  const fs::path victim = home_ / "victim";
  const auto install = [](const fs::path& at) {
    fs::copy_file("/bin/true", at, fs::copy_options::overwrite_existing);
    fs::permissions(at, fs::perms::owner_all);
  };
  struct Case {
    const char* what;
    const char* program_name;
    std::function<void(const fs::path& program)> meanwhile;
    bool enables;
    const char* error;
  } cases[] = {
      {"the program file in place", "tovik", [](const fs::path&) {}, true, ""},
      {"a name that ends like the kernel's mark", "tovik (deleted)", [](const fs::path&) {}, true, ""},
      {"the program file replaced, as by an upgrade or a rebuild", "tovik",
       [&](const fs::path& program) {
         install(program.string() + ".new");
         fs::rename(program.string() + ".new", program);
       },
       true, ""},
      {"the program file removed", "tovik", [](const fs::path& program) { fs::remove(program); }, false,
       "cannot find the program file"},
      {"a link at the temporary name", "tovik",
       [&](const fs::path&) { fs::create_symlink(victim, temporary); }, true, ""},
      {"a file left at the temporary name", "tovik",
       [&](const fs::path&) { std::ofstream(temporary) << "half an entry"; }, true, ""},
      {"a folder at the entry's path", "tovik",
       [&](const fs::path&) { fs::create_directories(entry() / "inside"); }, false, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home_);
    fs::create_directories(entry().parent_path());
    std::ofstream(victim) << "someone else's file";
    const fs::path program = home_ / "bin" / c.program_name;
    fs::create_directories(program.parent_path());
    install(program);
    const int running = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    c.meanwhile(program);

    Result<Done, SystemError> enabled_now =
        autostart_enable_for(("/proc/self/fd/" + std::to_string(running)).c_str());
    ::close(running);
    EXPECT_EQ(enabled_now.ok(), c.enables) << (enabled_now.ok() ? "" : enabled_now.error().message);
    EXPECT_EQ(enabled(), c.enables);
    if (enabled_now.ok()) {
      EXPECT_EQ(exec_line(file_text(entry())), "Exec=\"" + program.string() + "\"");
    } else {
      EXPECT_NE(enabled_now.error().message.find(c.error), std::string::npos) << enabled_now.error().message;
    }
    EXPECT_EQ(file_text(victim), "someone else's file");
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
  }
}

// The Exec line as written. GLib's reading accepts an unescaped "$" or "`"
// as it stands, so only the text shows the escaping that other readers of
// the entry (and a shell) need: each reserved character behind a backslash,
// which the key file's own escaping then doubles, and "%" doubled.
TEST(AutostartEntry, ExecLineEscapesWhatTheQuotingReserves) {
  struct Case {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/opt/tovik/tovik", R"(Exec="/opt/tovik/tovik")"},
      {"/opt/dol$lar/tovik", R"(Exec="/opt/dol\\$lar/tovik")"},
      {"/opt/tick`s/tovik", R"(Exec="/opt/tick\\`s/tovik")"},
      {"/opt/quo\"te/tovik", R"(Exec="/opt/quo\\"te/tovik")"},
      {"/opt/back\\slash/tovik", R"(Exec="/opt/back\\\\slash/tovik")"},
      {"/opt/per%cent/tovik", R"(Exec=env "/opt/per%%cent/tovik")"},
      {"/opt/a$`\"\\%/tovik", R"(Exec=env "/opt/a\\$\\`\\"\\\\%%/tovik")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exec_line(autostart_entry(c.program)), c.exec) << c.program;
  }
}

// GLib itself reads the entry back, as a session does at login: the key
// file's escaping, the Exec line's quoting and its field codes. The program
// it starts is a stand-in at a path full of characters that each level
// reserves, which records the path it was started as.
TEST_F(Autostart, GLibStartsTheProgramFileWhateverItsPathHolds) {
  const fs::path record = home_ / "started-as";
  ::setenv("TOVIK_AUTOSTART_RECORD", record.c_str(), 1);
  const char* folders[] = {"per%cent", "%u and %f", "dol$lar", "quo\"te",   "back\\slash",
                           "tick`s",   "sp ace",    "it's",    "tab\there", "all %$\"\\` of\\\"them"};
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    const fs::path program = home_ / folder / "tovik";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$0\" > \"$TOVIK_AUTOSTART_RECORD\"\n";
    fs::permissions(program, fs::perms::owner_all);
    const fs::path entry_file = home_ / "entry.desktop";
    std::ofstream(entry_file, std::ios::trunc) << autostart_entry(program.string());
    fs::remove(record);

    GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(entry_file.c_str());
    ASSERT_NE(app, nullptr) << "GLib refused the entry";
    GError* error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(app), nullptr, nullptr, &error) != FALSE;
    g_object_unref(app);
    ASSERT_TRUE(launched) << (error != nullptr ? error->message : "");
    std::string started_as;
    for (int tries = 0; tries < 500 && started_as.empty(); ++tries) {
      g_usleep(10000);
      std::ifstream in(record);
      std::getline(in, started_as, '\0');
    }
    EXPECT_EQ(started_as, program.string());
  }
}

}  // namespace
}  // namespace tovik

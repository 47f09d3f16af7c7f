// Whether the page's storage folder can be written, in the ways it cannot
// that hold for root as for any user: permission bits stop no write of
// root's, so a read-only folder is had here as one whose path runs through
// a plain file.
#include "lib/shell/storage_folder.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace tovik {
namespace {

namespace fs = std::filesystem;

class StorageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovik-storage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(StorageFolder, AMissingFolderIsMadeAndKeepsNoTraceOfTheCheck) {
  const fs::path folder = root_ / "data" / "app.tovik.desktop";
  EXPECT_EQ(storage_folder_problem(folder), std::nullopt);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(storage_folder_problem(folder), std::nullopt) << "a second start finds it in place";
}

TEST_F(StorageFolder, ANameThatCannotBeAFolderIsNamedWithTheCause) {
  std::ofstream(root_ / "file") << "not a folder";
  fs::create_symlink(root_ / "gone", root_ / "dangling");
  const struct {
    const char* what;
    fs::path folder;
    std::string problem;
  } cases[] = {
      {"the folder is a plain file", root_ / "file", "cannot make the folder (Not a directory)"},
      {"its path runs through a plain file", root_ / "file" / "app.tovik.desktop",
       "cannot make the folder (Not a directory)"},
      {"it is a symbolic link to nothing", root_ / "dangling", "cannot make the folder (File exists)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(storage_folder_problem(c.folder), c.problem);
    EXPECT_FALSE(check_storage_folder(c.folder));
  }
  EXPECT_FALSE(fs::exists(root_ / "gone")) << "the link's target was made";
}

// Maps the process's own ids into the user namespace it has just made, in
// which it may mount and still write files as itself.
bool map_own_ids(uid_t uid, gid_t gid) {
  const auto write = [](const char* file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    out.flush();
    return static_cast<bool>(out);
  };
  return write("/proc/self/setgroups", "deny") &&
         write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
         write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

// A full disk: a small tmpfs, filled, in a mount namespace of a child
// process, so that nothing is mounted where the rest of the system sees it.
TEST_F(StorageFolder, AFullDiskIsNamedWithTheCause) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_ends[0]);
    const auto answer = [&](const std::string& text) {
      (void)!::write(pipe_ends[1], text.data(), text.size());
      ::_exit(0);
    };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !map_own_ids(uid, gid) ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tovik-test", root_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      answer("skip");
    }
    {
      std::ofstream filler(root_ / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
      }
    }
    answer(storage_folder_problem(root_ / "app.tovik.desktop").value_or("(none)"));
  }
  ::close(pipe_ends[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (answer == "skip") GTEST_SKIP() << "no mount namespace of its own can be had here";
  EXPECT_EQ(answer, "cannot write into it (No space left on device)");
}

}  // namespace
}  // namespace tovik

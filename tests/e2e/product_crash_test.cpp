// The product program, which users get, crashed on purpose while it holds a
// SwitchBot token and secret. Started with no limit on its core's size, as
// after `ulimit -c unlimited`, it has lowered the limit itself and made
// itself non-dumpable, so no core of it holds either, and the user's other
// processes can neither trace it nor read its memory. A shell holding the
// same pair, started and crashed in the same way, shows first that on this
// machine they could, and that the test would find the pair in its core.
//
// The program's requests go to a proxy on the loopback address that drops
// them: it never reaches the SwitchBot cloud.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "credentials/stored_text.h"
#include "desktop-fixture/desktop_environment.h"
#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "keyring_item.h"

namespace tovik::testing {
namespace {

namespace fs = std::filesystem;

DesktopEnvironment& test_desktop = use_test_desktop({.keyring = true});

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string random_hex(std::size_t length) {
  std::random_device random;
  std::string text;
  while (text.size() < length) text += "0123456789abcdef"[random() % 16];
  return text;
}

// Whether the file holds `text`. A core is a sparse file as large as the
// process's address space (gigabytes): only its data is read, a piece at a
// time.
bool file_holds(const fs::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> piece(1 << 20);
  std::string window;  // the end of the last piece, then the next one
  bool found = false;
  for (off_t at = ::lseek(fd, 0, SEEK_DATA); at >= 0 && !found; at = ::lseek(fd, at, SEEK_DATA)) {
    const off_t hole = ::lseek(fd, at, SEEK_HOLE);
    window.clear();
    while (at < hole && !found) {
      const auto size =
          static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(piece.size()), hole - at));
      const ssize_t got = ::pread(fd, piece.data(), size, at);
      if (got <= 0) break;
      at += got;
      window.append(piece.data(), static_cast<std::size_t>(got));
      found = window.find(text) != std::string::npos;
      window.erase(0, window.size() - std::min(window.size(), text.size() - 1));
    }
  }
  ::close(fd);
  return found;
}

// A folder of its own for a process to crash in: a core_pattern that names
// a plain file puts the core there.
class CrashFolder {
 public:
  CrashFolder() : path_(fs::temp_directory_path() / ("tovik-crash-" + random_hex(12))) {
    fs::create_directories(path_);
  }
  ~CrashFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  CrashFolder(const CrashFolder&) = delete;
  CrashFolder& operator=(const CrashFolder&) = delete;
  std::string path() const { return path_.string(); }

  // The files in it that hold `text`.
  std::vector<std::string> holding(const std::string& text) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_)) {
      if (file_holds(entry.path(), text)) found.push_back(entry.path().string());
    }
    return found;
  }

 private:
  fs::path path_;
};

std::string core_pattern() {
  std::string pattern = read_file("/proc/sys/kernel/core_pattern");
  while (!pattern.empty() && pattern.back() == '\n') pattern.pop_back();
  return pattern;
}

// The soft and hard core size limits of a running process, as /proc says.
std::string core_limits(pid_t pid) {
  std::istringstream limits(read_file("/proc/" + std::to_string(pid) + "/limits"));
  const std::string label = "Max core file size";
  for (std::string line; std::getline(limits, line);) {
    if (!line.starts_with(label)) continue;
    std::istringstream values(line.substr(label.size()));
    std::string soft, hard;
    values >> soft >> hard;
    return soft + " " + hard;
  }
  return "unknown";
}

// A process of the user's as a desktop starts it: without capabilities, so
// that what the process allows alone decides what the user's other
// processes may do to it.
std::vector<std::string> unprivileged(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"setpriv", "--bounding-set=-all", "--inh-caps=-all", "--"});
  return argv;
}

// Whether another of the user's processes can read the process's memory (its
// environment, through /proc), which takes the same leave as tracing it.
bool readable_by_the_users_other_processes(pid_t pid) {
  ChildProcess reader(unprivileged({"cat", "/proc/" + std::to_string(pid) + "/environ"}));
  return reader.wait_exit() == 0;
}

class ProductCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tray_host_.ready());
    StoreWrite written = keyring_item()->write_password(stored_text({token_, secret_}));
    ASSERT_TRUE(std::holds_alternative<StoreOk>(written)) << "could not store the pair in the test keyring";
  }
  void TearDown() override { (void)keyring_item()->delete_password(); }

  // Each in SwitchBot's own form, and found nowhere else.
  const std::string token_ = random_hex(96);
  const std::string secret_ = random_hex(32);
  FakeSniWatcher tray_host_;  // the program ends at start-up without one
  ScratchHome home_;
};

TEST_F(ProductCrash, LeavesNoCoreAndNoMemoryOpenToTheUsersOtherProcesses) {
  const std::string pattern = core_pattern();
  // Where the core of a crash in a folder of its own can be read back.
  const bool core_in_its_folder =
      !pattern.empty() && pattern[0] != '|' && pattern.find('/') == std::string::npos;
  {
    SCOPED_TRACE("a shell holding the pair");
    CrashFolder folder;
    ChildProcess shell(
        unprivileged({"sh", "-c", "cd \"$0\" && ulimit -c unlimited && echo ready && read line",
                      folder.path(), token_, secret_}));
    ASSERT_TRUE(shell.read_line_starting("ready")) << "the shell could not lift its core limit";
    EXPECT_TRUE(readable_by_the_users_other_processes(shell.pid()));
    ASSERT_EQ(kill(shell.pid(), SIGABRT), 0);
    ASSERT_TRUE(shell.wait_exit().has_value());
    rlimit own{};
    getrlimit(RLIMIT_CORE, &own);
    ASSERT_TRUE(shell.dumped_core())
        << "This machine wrote no core for a crashed process, so the test cannot show that Tovik leaves "
           "none. core_pattern: \""
        << pattern << "\"; this process's hard core limit: "
        << (own.rlim_max == RLIM_INFINITY ? "unlimited" : std::to_string(own.rlim_max));
    if (core_in_its_folder) {
      EXPECT_FALSE(folder.holding(token_).empty()) << "the test would not see the token in a core";
      EXPECT_FALSE(folder.holding(secret_).empty()) << "the test would not see the secret in a core";
    }
  }

  CrashFolder folder;
  LoopbackListener proxy;
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
  std::vector<std::string> env = home_.environment();
  env.insert(env.end(), {"https_proxy=" + proxy_url, "HTTPS_PROXY=" + proxy_url,
                         "all_proxy=", "ALL_PROXY=", "no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"});
  ChildProcess tovik(unprivileged({"sh", "-c", "cd \"$1\" && ulimit -c unlimited && exec \"$0\"",
                                   TOVIK_PRODUCT_PROGRAM, folder.path()}),
                     env);
  // The page's first list load: the pair has been read from the keyring and
  // signed into a request.
  ASSERT_TRUE(iterate_until([&] { return proxy.connections() > 0; })) << "the program sent no request";
  EXPECT_EQ(core_limits(tovik.pid()), "0 0");
  EXPECT_FALSE(readable_by_the_users_other_processes(tovik.pid()));
  ASSERT_EQ(kill(tovik.pid(), SIGABRT), 0);
  ASSERT_TRUE(tovik.wait_exit().has_value());
  EXPECT_FALSE(tovik.dumped_core()) << "core_pattern: \"" << pattern << "\"";
  EXPECT_EQ(folder.holding(token_), std::vector<std::string>{});
  EXPECT_EQ(folder.holding(secret_), std::vector<std::string>{});
}

}  // namespace
}  // namespace tovik::testing

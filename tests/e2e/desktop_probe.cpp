/*
 * Prepares throwaway folders and environment strings for a child program, then observes that
 * program from outside. Folders are filled in constructors and deleted in destructors, so a
 * ScratchHome or PageFolder must outlive the process using it. Window facts come from running X
 * command-line tools and searching their text, each call a fresh snapshot that callers poll. The
 * listener instead counts connections on its own thread, sharing only atomics with the test.
 */
#include "desktop_probe.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace tovik::testing {

namespace fs = std::filesystem;

ScratchHome::ScratchHome() {
  std::random_device random;
  root_ = fs::temp_directory_path() /
          ("tovik-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  fs::create_directories(root_ / "data" / "applications");
  fs::create_directories(root_ / "config");
  // The second "sh" fills $0, so the address given for %u arrives as $1. Each opening appends one
  // line to opened.txt, which opened_addresses reads.
  std::ofstream(root_ / "data" / "applications" / "tovik-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recording browser\nNoDisplay=true\n"
      << "MimeType=x-scheme-handler/https;x-scheme-handler/http;\n"
      << "Exec=sh -c 'echo \"$1\" >> " << (root_ / "opened.txt").string() << "' sh %u\n";
  std::ofstream(root_ / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=tovik-test-browser.desktop\n"
      << "x-scheme-handler/http=tovik-test-browser.desktop\n";
}

ScratchHome::~ScratchHome() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::vector<std::string> ScratchHome::environment() const {
  return {"XDG_DATA_HOME=" + (root_ / "data").string(), "XDG_CACHE_HOME=" + (root_ / "cache").string(),
          "XDG_CONFIG_HOME=" + config_home().string()};
}

PageFolder::PageFolder(const std::vector<fs::path>& scripts) {
  std::random_device random;
  dir_ = fs::temp_directory_path() /
         ("tovik-page-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  fs::remove_all(dir_);
  fs::copy(TOVIK_PAGE_DIST, dir_, fs::copy_options::recursive);
  std::ifstream in(dir_ / "index.html");
  std::stringstream page;
  page << in.rdbuf();
  std::string html = page.str();
  for (const fs::path& script : scripts) {
    fs::copy_file(script, dir_ / script.filename());
    // The page must contain "</head>", or insert throws. Inserting before it each time keeps the
    // scripts in the order given.
    html.insert(html.find("</head>"),
                R"(<script type="module" src="/)" + script.filename().string() + R"("></script>)");
  }
  std::ofstream(dir_ / "index.html", std::ios::trunc) << html;
}

PageFolder::~PageFolder() {
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

std::vector<std::string> ScratchHome::opened_addresses() const {
  std::ifstream in(root_ / "opened.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Each opening is written by its own shell, so the order in the file is not dependable.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> program_environment(const ScratchHome& home, const SubstituteCloud& cloud) {
  std::vector<std::string> env = home.environment();
  std::string host = cloud.host_url();
  // Only the host root is passed on; use_test_endpoint_from_environment appends "/v1.1" itself.
  if (host.ends_with('/')) host.pop_back();
  env.push_back("TOVIK_TEST_CLOUD_URL=" + host);
  env.push_back("TOVIK_TEST_CLOUD_CA=" + cloud.ca_file());
  return env;
}

std::string command_output(const std::string& command) {
  // Closing the pipe waits for the command to end. Standard error is captured only if the command
  // redirects it.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return {};
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    out.append(buffer.data(), n);
  return out;
}

namespace {

int field(const std::string& text, const std::string& label) {
  std::size_t at = text.find(label);
  // atoi skips the blanks after the label: "Width: 340" with label "Width:" gives 340. A missing
  // label gives -1.
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

}  // namespace

std::optional<XWindow> program_window(pid_t pid) {
  std::istringstream ids(
      command_output("xdotool search --all --pid " + std::to_string(pid) + " --name '^Tovik$' 2>/dev/null"));
  std::string id;
  while (ids >> id) {
    // GTK's client leader carries the same name; the popup is the one that
    // declares itself a utility window.
    std::string type = command_output("xprop -id " + id + " _NET_WM_WINDOW_TYPE 2>/dev/null");
    // A window that vanished since the search yields no text and is skipped here too.
    if (type.find("_NET_WM_WINDOW_TYPE_UTILITY") == std::string::npos) continue;
    std::string info = command_output("xwininfo -id " + id + " 2>/dev/null");
    XWindow window;
    window.id = id;
    window.x = field(info, "Absolute upper-left X:");
    window.y = field(info, "Absolute upper-left Y:");
    window.width = field(info, "Width:");
    window.height = field(info, "Height:");
    // A hidden popup is still returned, with viewable false, so callers can tell hidden from
    // absent.
    window.viewable = info.find("Map State: IsViewable") != std::string::npos;
    window.net_wm_state = command_output("xprop -id " + id + " _NET_WM_STATE 2>/dev/null");
    return window;
  }
  return std::nullopt;
}

std::string focused_window() {
  // Without its newline the id compares equal to XWindow::id.
  std::string id = command_output("xdotool getwindowfocus 2>/dev/null");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

LoopbackListener::LoopbackListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is still zero here, so the system picks a free one and getsockname reads it back. On
  // failure no thread starts and port() stays 0.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] {
    while (!stop_) {
      pollfd ready{fd_, POLLIN, 0};
      // The 100 ms limit lets the loop notice stop_ when no client comes.
      if (::poll(&ready, 1, 100) <= 0) continue;
      int client = ::accept(fd_, nullptr, nullptr);
      if (client >= 0) {
        // Counted before closing, so a client that sees the close is already in the count.
        ++connections_;
        ::close(client);
      }
    }
  });
}

LoopbackListener::~LoopbackListener() {
  stop_ = true;
  // The thread must end before the socket closes, or it could poll a descriptor number reused
  // elsewhere.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tovik::testing

// Start-up, activation and memory of the whole program on a desktop of the
// benchmark's own, side by side with a bare WebKitGTK window showing a static
// page. The program runs as the probe with the
// real page's files plus one marker module after the page's own, which
// reports when the page has run, against the substitute cloud on 127.0.0.1
// so that no request leaves the machine.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop-fixture/child_process.h"
#include "desktop-fixture/test_desktop.h"
#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "substitute_cloud.h"

namespace {

using namespace std::chrono_literals;
using tovik::testing::ChildProcess;
using Clock = std::chrono::steady_clock;

constexpr int runs = 5;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process and every process below it (WebKit's web and network
// processes are the UI process's children).
std::set<pid_t> process_tree(pid_t root) {
  std::map<pid_t, std::vector<pid_t>> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      std::size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      children[parent].push_back(pid);
    }
    closedir(proc);
  }
  std::set<pid_t> tree{root};
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    pid_t pid = todo.back();
    todo.pop_back();
    for (pid_t child : children[pid]) {
      if (tree.insert(child).second) todo.push_back(child);
    }
  }
  return tree;
}

// Proportional set size of the whole tree, in MiB.
double tree_pss_mib(pid_t root) {
  long kib = 0;
  for (pid_t pid : process_tree(root)) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
      if (line.starts_with("Pss:")) kib += std::atol(line.c_str() + 4);
    }
  }
  return static_cast<double>(kib) / 1024.0;
}

namespace fs = std::filesystem;

// The built page with the marker module added after the page's own module.
fs::path page_with_marker(const fs::path& scratch) {
  fs::path dir = scratch / "page";
  fs::create_directories(scratch);
  fs::copy(TOVIK_PAGE_DIR, dir, fs::copy_options::recursive);
  std::ifstream in(dir / "index.html");
  std::stringstream html;
  html << in.rdbuf();
  std::string text = html.str();
  text.insert(text.find("</head>"), "<script type=\"module\" src=\"/bench-ready.js\"></script>\n");
  std::ofstream(dir / "index.html") << text;
  std::ofstream(dir / "bench-ready.js")
      << "window.__TOVIK_BRIDGE__.invoke(\"report\", { line: \"page\" });\n";
  return dir;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
  std::vector<double> tray_ms, page_ms, map_ms, pss_mib;
};

void measure_bare(Figures& bare) {
  Clock::time_point start = Clock::now();
  ChildProcess window({TOVIK_BARE_WINDOW});
  if (!window.read_line_starting("loaded", 30s)) {
    std::fprintf(stderr, "the bare window did not load its page\n");
    return;
  }
  bare.page_ms.push_back(ms_since(start));
  tovik::testing::iterate_for(2s);  // let both settle the same time
  bare.pss_mib.push_back(tree_pss_mib(window.pid()));
}

void measure_program(Figures& program, tovik::testing::FakeSniWatcher& watcher, tovik::SubstituteCloud& cloud,
                     const fs::path& page) {
  tovik::testing::ScratchHome home;
  std::vector<std::string> env = tovik::testing::program_environment(home, cloud);
  env.push_back("TOVIK_PROBE_PAGE_DIR=" + page.string());

  Clock::time_point start = Clock::now();
  ChildProcess tovik({TOVIK_PROBE}, env);
  if (!watcher.wait_registered(30s)) {
    std::fprintf(stderr, "the program registered no tray item\n");
    return;
  }
  program.tray_ms.push_back(ms_since(start));
  if (!tovik.read_line_starting("report page", 30s)) {
    std::fprintf(stderr, "the page did not run\n");
    return;
  }
  program.page_ms.push_back(ms_since(start));

  tovik::testing::iterate_for(1s);
  Clock::time_point click = Clock::now();
  watcher.activate(1700, 1070);
  bool mapped = tovik::testing::iterate_until(
      [&] {
        auto window = tovik::testing::program_window(tovik.pid());
        return window && window->viewable;
      },
      10s);
  if (!mapped) {
    std::fprintf(stderr, "the popup was not shown\n");
    return;
  }
  program.map_ms.push_back(ms_since(click));
  tovik::testing::iterate_for(1s);
  program.pss_mib.push_back(tree_pss_mib(tovik.pid()));
  tovik.stop();
}

}  // namespace

int main() {
  tovik::testing::TestDesktop desktop({});
  tovik::testing::FakeSniWatcher watcher;
  tovik::SubstituteCloud cloud;
  if (!desktop.ok() || !watcher.ready()) {
    std::fprintf(stderr, "no desktop of its own (%s) or no tray host\n", desktop.failure().c_str());
    return 1;
  }
  fs::path scratch = fs::temp_directory_path() / ("tovik-bench-" + std::to_string(::getpid()));
  fs::path page = page_with_marker(scratch);
  Figures bare, program;
  for (int run = 0; run < runs; ++run) {
    measure_bare(bare);
    measure_program(program, watcher, cloud, page);
  }
  fs::remove_all(scratch);
  if (bare.page_ms.size() != runs || program.pss_mib.size() != runs) return 1;

  const double map_probe_ms = [] {
    // What one look at the window costs (xdotool and xwininfo), which the
    // activation figure includes.
    Clock::time_point start = Clock::now();
    (void)tovik::testing::program_window(::getpid());
    return ms_since(start);
  }();

  std::printf("median of %d runs, side by side on the same desktop\n", runs);
  std::printf("%-40s %10s %10s %8s\n", "", "Tovik", "bare", "ratio");
  std::printf("%-40s %10.0f %10s %8s\n", "start -> tray registered (ms)", median(program.tray_ms), "-", "-");
  std::printf("%-40s %10.0f %10.0f %8.2f\n", "start -> page loaded and run (ms)", median(program.page_ms),
              median(bare.page_ms), median(program.page_ms) / median(bare.page_ms));
  std::printf("%-40s %10.0f %10s %8s\n", "activation -> window mapped (ms)", median(program.map_ms), "-",
              "-");
  std::printf("%-40s %10.1f %10s %8s\n", "  of which one window look-up (ms)", map_probe_ms, "-", "-");
  std::printf("%-40s %10.0f %10.0f %8.2f\n", "PSS, UI + web + network process (MiB)", median(program.pss_mib),
              median(bare.pss_mib), median(program.pss_mib) / median(bare.pss_mib));
  return 0;
}

// The whole program on a desktop of the benchmark's own, side by side with a
// bare WebKitGTK window showing a static page (bare_webkit_window), in one
// run. Figures, each the median of its runs:
// - start -> tray registered and page run, against the bare window's load;
// - tray activation -> popup mapped and painted, against showing the bare
//   window, hidden with its page loaded, at the same place;
// - PSS of every process of the program showing the page's 24 demo devices,
//   against the bare window's;
// - a real "api_request" from the page through the bridge to the substitute
//   cloud and back, against the same GET sent by plain libcurl over a
//   kept-alive connection.
// The program runs as the probe with the real page's files plus the small
// scripts of bench/shell-page, against the substitute cloud on 127.0.0.1, so
// that no request leaves the machine.
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "credentials/stored_text.h"
#include "desktop-fixture/child_process.h"
#include "desktop-fixture/test_desktop.h"
#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "keyring_item.h"
#include "plain_curl_get.h"
#include "process_memory.h"
#include "screen_paint.h"
#include "substitute_cloud.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovik::bench::ScreenRect;
using tovik::testing::ChildProcess;
using Clock = std::chrono::steady_clock;

constexpr int runs = 5;
// The stand-in tray host activates the icon at this point of the 1920x1080
// test screen; the popup then stands 6 pixels above it, centred on it.
constexpr int click_x = 1700, click_y = 1070;
constexpr ScreenRect popup{click_x - 170, click_y - 560 - 6, 340, 560};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double value : values) sum += value;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The built page with the benchmark's scripts: `before` run ahead of the
// page's own module, `after` behind it.
fs::path page_folder(const fs::path& dir, const std::vector<std::string>& before,
                     const std::vector<std::string>& after) {
  fs::remove_all(dir);
  fs::create_directories(dir.parent_path());
  fs::copy(TOVIK_PAGE_DIR, dir, fs::copy_options::recursive);
  std::string html = read_text(dir / "index.html");
  auto add = [&](const std::string& name, std::size_t at, const char* type) {
    fs::copy_file(fs::path(TOVIK_BENCH_PAGE_SCRIPTS) / name, dir / name);
    std::string tag = std::string("<script ") + type + "src=\"/" + name + "\"></script>\n";
    html.insert(at, tag);
    return tag.size();
  };
  std::size_t first_script = html.find("<script");
  for (const std::string& name : before) first_script += add(name, first_script, "");
  for (const std::string& name : after) add(name, html.find("</head>"), "type=\"module\" ");
  std::ofstream(dir / "index.html", std::ios::trunc) << html;
  return dir;
}

struct Figures {
  std::vector<double> ready_ms, show_ms, pss_mib;
};

bool measure_bare(Figures& bare) {
  Clock::time_point start = Clock::now();
  ChildProcess window({TOVIK_BARE_WINDOW});
  if (!window.read_line_starting("loaded", 30s)) {
    std::fprintf(stderr, "the bare window did not load its page\n");
    return false;
  }
  bare.ready_ms.push_back(ms_since(start));
  tovik::testing::iterate_for(1s);
  Clock::time_point show = Clock::now();
  window.write_line("show " + std::to_string(popup.x) + " " + std::to_string(popup.y));
  std::optional<double> painted = tovik::bench::wait_painted(popup, show, 10s);
  if (!painted) {
    std::fprintf(stderr, "the bare window did not paint\n");
    return false;
  }
  bare.show_ms.push_back(*painted);
  tovik::testing::iterate_for(2s);  // both settle the same time
  bare.pss_mib.push_back(tovik::bench::tree_pss_mib(window.pid()));
  window.stop();
  return true;
}

bool measure_program(Figures& program, tovik::testing::FakeSniWatcher& watcher, tovik::SubstituteCloud& cloud,
                     const fs::path& page) {
  tovik::testing::ScratchHome home;
  std::vector<std::string> env = tovik::testing::program_environment(home, cloud);
  env.push_back("TOVIK_PROBE_PAGE_DIR=" + page.string());

  Clock::time_point start = Clock::now();
  ChildProcess tovik({TOVIK_PROBE}, env);
  if (!watcher.wait_registered(30s) || !tovik.read_line_starting("report page", 30s)) {
    std::fprintf(stderr, "the program registered no tray item, or its page did not run\n");
    return false;
  }
  program.ready_ms.push_back(ms_since(start));

  tovik::testing::iterate_for(1s);
  Clock::time_point click = Clock::now();
  watcher.activate(click_x, click_y);
  std::optional<double> painted = tovik::bench::wait_painted(popup, click, 10s);
  if (!painted) {
    std::fprintf(stderr, "the popup was not painted\n");
    return false;
  }
  program.show_ms.push_back(*painted);
  tovik::testing::iterate_for(2s);
  program.pss_mib.push_back(tovik::bench::tree_pss_mib(tovik.pid()));
  tovik.stop();
  return true;
}

// The page's own round trips, then as many plain libcurl GETs of the same
// answer; both in microseconds.
bool measure_round_trip(tovik::SubstituteCloud& cloud, const fs::path& page, std::vector<double>& from_page,
                        std::vector<double>& by_curl) {
  std::unique_ptr<tovik::CredentialEntry> item = tovik::testing::keyring_item();
  if (!std::holds_alternative<tovik::StoreOk>(
          item->write_password(tovik::stored_text({cloud.token(), cloud.secret()})))) {
    std::fprintf(stderr, "could not store the pair in the keyring\n");
    return false;
  }
  tovik::testing::ScratchHome home;
  std::vector<std::string> env = tovik::testing::program_environment(home, cloud);
  env.push_back("TOVIK_PROBE_PAGE_DIR=" + page.string());
  {
    // The program ends at start-up where no tray takes its icon.
    tovik::testing::FakeSniWatcher tray_host;
    ChildProcess tovik({TOVIK_PROBE}, env);
    std::optional<std::string> line = tovik.read_line_starting("report round-trip", 120s);
    if (!line || !line->starts_with("report round-trip [")) {
      std::fprintf(stderr, "the page's round trips failed: %s\n", line.value_or("no answer").c_str());
      (void)item->delete_password();
      return false;
    }
    from_page = nlohmann::json::parse(line->substr(line->find('['))).get<std::vector<double>>();
  }
  (void)item->delete_password();

  PlainCurlGet plain(cloud.base_url() + "/devices", cloud.ca_file());
  bool ok = plain.perform();  // opens the connection, as the page's warm start did
  for (std::size_t round = 0; ok && round < from_page.size(); ++round) {
    Clock::time_point start = Clock::now();
    ok = plain.perform();
    by_curl.push_back(ms_since(start) * 1000);
  }
  if (!ok) std::fprintf(stderr, "a plain libcurl GET failed\n");
  return ok;
}

void print_row(const char* what, double ours, double bare, const char* target) {
  std::printf("%-44s %10.1f %10.1f %8.2f   %s\n", what, ours, bare, ours / bare, target);
}

}  // namespace

int main(int argc, char** argv) {
  // Loopback only, whatever proxy the environment names.
  setenv("no_proxy", "127.0.0.1", 1);
  setenv("NO_PROXY", "127.0.0.1", 1);
  tovik::testing::TestDesktop desktop({.keyring = true});
  if (!desktop.ok()) {
    std::fprintf(stderr, "no desktop of its own: %s\n", desktop.failure().c_str());
    return 1;
  }
  tovik::SubstituteCloud cloud;
  const fs::path scratch = fs::temp_directory_path() / ("tovik-bench-" + std::to_string(::getpid()));
  const fs::path demo_page = page_folder(scratch / "demo", {"demo-prefs.js"}, {"ready.js"});
  const fs::path round_trip_page = page_folder(scratch / "round-trip", {}, {"round-trip.js"});

  // The round trips first, with a stand-in tray host of their own. Both
  // sides fetch the same answer, and the substitute does the same work for
  // each.
  cloud.set_check_signatures(false);
  std::vector<double> from_page, by_curl;
  bool ok = measure_round_trip(cloud, round_trip_page, from_page, by_curl);
  cloud.set_check_signatures(true);

  tovik::testing::FakeSniWatcher watcher;
  if (!watcher.ready()) {
    std::fprintf(stderr, "no tray host\n");
    return 1;
  }
  gtk_init(&argc, &argv);
  Figures bare, program;
  for (int run = 0; ok && run < runs; ++run) {
    ok = measure_bare(bare) && measure_program(program, watcher, cloud, demo_page);
  }
  fs::remove_all(scratch);
  if (!ok) return 1;

  std::printf("medians, side by side on the same desktop (%d runs; %zu round trips)\n", runs,
              from_page.size());
  std::printf("%-44s %10s %10s %8s   %s\n", "", "Tovik", "bare", "ratio", "target");
  print_row("start -> tray + page ready / page loaded (ms)", median(program.ready_ms), median(bare.ready_ms),
            "");
  print_row("activation / show -> mapped and painted (ms)", median(program.show_ms), median(bare.show_ms),
            "<= 1.2");
  print_row("PSS, 24 demo devices / static page (MiB)", median(program.pss_mib), median(bare.pss_mib),
            "<= 1.0");
  std::printf("%-44s %10s %10s %8s\n", "", "page", "libcurl", "ratio");
  print_row("GET /devices round trip, mean (us)", mean(from_page), mean(by_curl), "");
  return 0;
}

// The whole program on a desktop of the benchmark's own, side by side with a
// bare WebKitGTK window of the popup's kind (bare_webkit_window), in one
// run. Figures, each the median of its runs:
// - start -> tray registered and page run, against the bare window's load
//   of a static page;
// - tray activation -> popup mapped and painted, against showing the bare
//   window, hidden with its page loaded, at the same place;
// - PSS of every process of the program showing the page's 24 demo devices,
//   against the bare window's with its static page;
// - a real "api_request" from the page through the bridge to the substitute
//   cloud and back, against the sum of the transport's floor (the bare
//   window's page awaiting a message answered at once with the same answer
//   text) and the same GET, with the same header lines, sent by plain
//   libcurl over a kept-alive connection, the three measured in turns
//   while all three run.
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
#include <map>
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
#include "signed_request_lines.h"
#include "substitute_cloud.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovik::bench::ScreenRect;
using tovik::testing::ChildProcess;
using Clock = std::chrono::steady_clock;

constexpr int runs = 5;
// The round trips: blocks of rounds, each block's mean one figure (the
// page's clock may be coarse).
constexpr int round_trip_blocks = 9;
constexpr int rounds_per_block = 50;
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
  std::map<std::string, std::vector<double>> process_pss_mib;
};

void record_pss(Figures& figures, pid_t root) {
  double total = 0;
  for (const auto& [name, mib] : tovik::bench::tree_pss_by_process(root)) {
    figures.process_pss_mib[name].push_back(mib);
    total += mib;
  }
  figures.pss_mib.push_back(total);
}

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
  record_pss(bare, window.pid());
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
  record_pss(program, tovik.pid());
  tovik.stop();
  return true;
}

// Each block's mean round trip, in microseconds: the page's "api_request"
// through the bridge to the substitute cloud and back; the transport's
// floor, the bare window's page awaiting a message answered at once with
// the same answer; and the same GET, with the same header lines, sent by
// plain libcurl over a kept-alive connection.
struct RoundTrips {
  std::vector<double> page, floor, curl;
};

std::optional<double> block_mean(ChildProcess& process, const std::string& report) {
  process.write_line(std::to_string(rounds_per_block));
  std::optional<std::string> line = process.read_line_starting(report, 60s);
  if (!line || !line->starts_with(report + " [")) {
    std::fprintf(stderr, "%s failed: %s\n", report.c_str(), line.value_or("no answer").c_str());
    return std::nullopt;
  }
  return mean(nlohmann::json::parse(line->substr(line->find('['))).get<std::vector<double>>());
}

std::optional<double> curl_block_mean(PlainCurlGet& plain) {
  std::vector<double> times;
  for (int round = 0; round < rounds_per_block; ++round) {
    Clock::time_point start = Clock::now();
    if (!plain.perform()) {
      std::fprintf(stderr, "a plain libcurl GET failed\n");
      return std::nullopt;
    }
    times.push_back(ms_since(start) * 1000);
  }
  return mean(times);
}

// The three side by side, block by block, each block in another order so
// that none always goes first, while all three are running.
bool measure_round_trips(tovik::SubstituteCloud& cloud, const fs::path& page, const fs::path& scratch,
                         RoundTrips& out) {
  PlainCurlGet plain(cloud.base_url() + "/devices", cloud.ca_file(),
                     tovik::bench::signed_request_lines({cloud.token(), cloud.secret()}));
  if (!plain.perform()) {  // opens the connection, as the page's warm start did
    std::fprintf(stderr, "a plain libcurl GET failed\n");
    return false;
  }
  const fs::path answer = scratch / "answer.json";
  std::ofstream(answer, std::ios::trunc) << nlohmann::json::parse(plain.body()).at("body").dump();
  ChildProcess floor_window({TOVIK_BARE_WINDOW, "--floor", answer.string()});

  std::unique_ptr<tovik::CredentialEntry> item = tovik::testing::keyring_item();
  if (!std::holds_alternative<tovik::StoreOk>(
          item->write_password(tovik::stored_text({cloud.token(), cloud.secret()})))) {
    std::fprintf(stderr, "could not store the pair in the keyring\n");
    return false;
  }
  tovik::testing::ScratchHome home;
  std::vector<std::string> env = tovik::testing::program_environment(home, cloud);
  env.push_back("TOVIK_PROBE_PAGE_DIR=" + page.string());
  bool ok = true;
  {
    // The program ends at start-up where no tray takes its icon.
    tovik::testing::FakeSniWatcher tray_host;
    ChildProcess tovik({TOVIK_PROBE}, env);
    for (int block = 0; ok && block < round_trip_blocks; ++block) {
      for (int turn = 0; ok && turn < 3; ++turn) {
        std::optional<double> took;
        switch ((block + turn) % 3) {
          case 0:
            took = block_mean(tovik, "report round-trip");
            if (took) out.page.push_back(*took);
            break;
          case 1:
            took = block_mean(floor_window, "round-trip");
            if (took) out.floor.push_back(*took);
            break;
          default:
            took = curl_block_mean(plain);
            if (took) out.curl.push_back(*took);
        }
        ok = took.has_value();
      }
    }
  }
  (void)item->delete_password();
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
  RoundTrips round_trips;
  bool ok = measure_round_trips(cloud, round_trip_page, scratch, round_trips);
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

  std::printf("medians, side by side on the same desktop (%d runs; %d blocks of %d round trips)\n", runs,
              round_trip_blocks, rounds_per_block);
  std::printf("%-44s %10s %10s %8s   %s\n", "", "Tovik", "bare", "ratio", "target");
  print_row("start -> tray + page ready / page loaded (ms)", median(program.ready_ms), median(bare.ready_ms),
            "<= 1.1");
  print_row("activation / show -> mapped and painted (ms)", median(program.show_ms), median(bare.show_ms),
            "<= 1.2");
  print_row("PSS, 24 demo devices / static page (MiB)", median(program.pss_mib), median(bare.pss_mib),
            "<= 0.95");
  for (const auto& [name, mib] : program.process_pss_mib) {
    const auto bare_mib = bare.process_pss_mib.find(name);
    print_row(("  " + name).c_str(), median(mib),
              bare_mib == bare.process_pss_mib.end() ? 0 : median(bare_mib->second), "");
  }
  const double floor = median(round_trips.floor);
  const double curl = median(round_trips.curl);
  std::printf("%-44s %10s %10s %8s\n", "", "page", "floor+curl", "ratio");
  print_row("GET /devices round trip, block means (us)", median(round_trips.page), floor + curl, "<= 1.2");
  std::printf("%-44s %10.1f %10.1f\n", "  transport floor / plain libcurl GET (us)", floor, curl);
  return 0;
}

// The program with the page files of a folder in place of the built-in ones:
// the same start-up, tray, commands and shell. It prints "command NAME" for
// every command the page calls, and adds three commands through which a test
// page reports ("report" prints "report LINE"), learns what the test asks
// of it ("probe_config": the scenario to run, the port of the test's
// listener and the credentials the substitute cloud accepts, from
// TOVIK_PROBE_SCENARIO, TOVIK_PROBE_PORT, TOVIK_PROBE_TOKEN and
// TOVIK_PROBE_SECRET) and takes its next step from the test ("probe_step"
// answers {line} with the next line of the probe's standard input, waiting
// for one). The files of TOVIK_PROBE_PAGE_DIR are compressed like the real
// ones.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/embedded_assets.h"
#include "lib/run_app.h"
#include "platform/fatal.h"
#include "switchbot/test_endpoint.h"

namespace {

using tovik::EmbeddedAsset;

// The fastest compression: the program's own files are compressed when it is
// built, so time spent here would be start-up time the program never has.
constexpr int probe_brotli_quality = 1;

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(probe_brotli_quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                             reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data())) {
    tovik::fatal("cannot compress a probe page file");
  }
  out.resize(size);
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) tovik::fatal("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ProbeFile {
  std::string key;
  std::string content_type;
  std::vector<std::uint8_t> brotli;
  std::size_t plain_size = 0;
};

std::string content_type(const std::filesystem::path& path) {
  static const std::map<std::string, std::string> types = {{".html", "text/html; charset=utf-8"},
                                                           {".js", "text/javascript; charset=utf-8"},
                                                           {".css", "text/css; charset=utf-8"},
                                                           {".svg", "image/svg+xml"},
                                                           {".png", "image/png"},
                                                           {".json", "application/json"}};
  auto found = types.find(path.extension().string());
  return found == types.end() ? "application/octet-stream" : found->second;
}

std::vector<ProbeFile> probe_files() {
  const char* dir = std::getenv("TOVIK_PROBE_PAGE_DIR");
  if (dir == nullptr) tovik::fatal("TOVIK_PROBE_PAGE_DIR is not set");
  std::vector<ProbeFile> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string text = read_file(entry.path().string());
    std::string key = std::filesystem::relative(entry.path(), dir).generic_string();
    key.insert(key.begin(), '/');
    out.push_back(ProbeFile{key, content_type(entry.path()), compress(text), text.size()});
  }
  return out;
}

std::string setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Hands the lines of standard input to "probe_step" calls, in order: a call
// made before its line arrives is answered when it does.
class StepLines {
 public:
  void next(tovik::Responder responder) {
    std::unique_lock lock(mutex_);
    std::call_once(reading_, [this] { std::thread([this] { read(); }).detach(); });
    if (waiting_) {
      lock.unlock();
      std::move(responder).reject_text("probe_step: a step is already awaited");
      return;
    }
    if (lines_.empty()) {
      waiting_.emplace(std::move(responder));
      return;
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    lock.unlock();
    std::move(responder).resolve({{"line", line}});
  }

 private:
  // Runs until the process ends; the responder's sink carries the answer to the UI thread.
  void read() {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::unique_lock lock(mutex_);
      if (!waiting_) {
        lines_.push_back(std::move(line));
        continue;
      }
      tovik::Responder responder = std::move(*waiting_);
      waiting_.reset();
      lock.unlock();
      std::move(responder).resolve({{"line", line}});
    }
  }

  std::mutex mutex_;
  std::once_flag reading_;
  std::deque<std::string> lines_;
  std::optional<tovik::Responder> waiting_;
};

tovik::Dispatch probe_commands(tovik::CommandCall& call, tovik::AppServices& app) {
  std::printf("command %s\n", call.name.c_str());
  std::fflush(stdout);
  if (call.name == "report") {
    std::printf("report %s\n", call.args.value("line", std::string()).c_str());
    std::fflush(stdout);
    std::move(call.responder).resolve(nullptr);
    return tovik::Dispatch::handled;
  }
  if (call.name == "probe_config") {
    std::move(call.responder)
        .resolve(nlohmann::json{{"scenario", setting("TOVIK_PROBE_SCENARIO")},
                                {"port", setting("TOVIK_PROBE_PORT")},
                                {"token", setting("TOVIK_PROBE_TOKEN")},
                                {"secret", setting("TOVIK_PROBE_SECRET")}});
    return tovik::Dispatch::handled;
  }
  if (call.name == "probe_step") {
    static StepLines steps;
    steps.next(std::move(call.responder));
    return tovik::Dispatch::handled;
  }
  return tovik::dispatch_command(call, app);
}

}  // namespace

int main() {
  tovik::use_test_endpoint_from_environment();
  static const std::vector<ProbeFile> files = probe_files();
  static std::vector<EmbeddedAsset> assets;
  for (const ProbeFile& file : files) {
    assets.push_back(EmbeddedAsset{file.key, file.content_type, file.brotli, file.plain_size});
  }
  tovik::run_app_with(assets, probe_commands);
}

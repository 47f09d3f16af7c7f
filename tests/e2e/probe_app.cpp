// The program with a test page in place of the real one: the same start-up,
// tray, commands and shell, plus two commands of its own through which the
// page reports to the test ("report" prints "report LINE" on standard
// output) and learns the test server's port ("probe_config", from
// TOVIK_PROBE_PORT). The page files are read from TOVIK_PROBE_PAGE_DIR and
// compressed like the real ones.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/embedded_assets.h"
#include "lib/run_app.h"
#include "platform/fatal.h"
#include "switchbot/test_endpoint.h"

namespace {

using tovik::EmbeddedAsset;

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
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

std::vector<ProbeFile>& probe_files() {
  static std::vector<ProbeFile> files = [] {
    const char* dir = std::getenv("TOVIK_PROBE_PAGE_DIR");
    if (dir == nullptr) tovik::fatal("TOVIK_PROBE_PAGE_DIR is not set");
    std::vector<ProbeFile> out;
    for (auto [name, type] : {std::pair{"index.html", "text/html; charset=utf-8"},
                              std::pair{"probe.js", "text/javascript; charset=utf-8"}}) {
      std::string text = read_file(std::string(dir) + "/" + name);
      out.push_back(ProbeFile{std::string("/") + name, type, compress(text), text.size()});
    }
    return out;
  }();
  return files;
}

tovik::Dispatch probe_commands(tovik::CommandCall& call, tovik::AppServices& app) {
  if (call.name == "report") {
    std::printf("report %s\n", call.args.value("line", std::string()).c_str());
    std::fflush(stdout);
    std::move(call.responder).resolve(nullptr);
    return tovik::Dispatch::handled;
  }
  if (call.name == "probe_config") {
    const char* port = std::getenv("TOVIK_PROBE_PORT");
    std::move(call.responder).resolve({{"port", port != nullptr ? port : "9"}});
    return tovik::Dispatch::handled;
  }
  return tovik::dispatch_command(call, app);
}

}  // namespace

int main() {
  tovik::use_test_endpoint_from_environment();
  static std::vector<EmbeddedAsset> assets;
  for (const ProbeFile& file : probe_files()) {
    assets.push_back(EmbeddedAsset{file.key, file.content_type, file.brotli, file.plain_size});
  }
  tovik::run_app_with(assets, probe_commands);
}
